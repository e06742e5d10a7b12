/*
 * Copies the state of LevelManager's music and sound-effect switches onto the button images by
 * polling them every frame, so a switch changed from anywhere is picked up without a notification.
 * onStart takes no part in that; it only reports buttons whose object has no Image.
 */
#include "game/shop/switch_button_sprite.hpp"

#include "game/flow/level_manager.hpp"
#include "platform/core/game_object.hpp"
#include "platform/core/log.hpp"
#include "platform/ui/ui_widgets.hpp"

namespace egg {

namespace {
// The name is assigned only when it differs, so the per-frame calls leave an unchanged image
// untouched. An empty reference or an object without an Image is passed over.
void showSprite(const ObjectRef& button, const std::string& sprite) {
  GameObject* o = button.get();
  if (!o) return;
  // Inactive buttons (a closed settings menu) get their picture too, so they open showing it.
  if (Image* img = o->getComponent<Image>(); img && img->sprite != sprite) img->sprite = sprite;
}
}  // namespace

void SwitchButtonSprite::reflect(Reflector& r) {
  r.field("musicButton", musicButton, FieldRule::mustGive());
  r.field("settingsMusicButton", settingsMusicButton, FieldRule::mustGive());
  r.field("sfxButton", sfxButton, FieldRule::mustGive());
  r.field("settingsSfxButton", settingsSfxButton, FieldRule::mustGive());
  r.field("musicOnSprite", musicOnSprite, FieldRule::mustGive());
  r.field("musicOffSprite", musicOffSprite, FieldRule::mustGive());
  r.field("sfxOnSprite", sfxOnSprite, FieldRule::mustGive());
  r.field("sfxOffSprite", sfxOffSprite, FieldRule::mustGive());
}

void SwitchButtonSprite::onStart() {
  // A button without an image would never show its switch: say so once rather than fail quietly.
  const std::pair<const char*, const ObjectRef*> buttons[] = {{"musicButton", &musicButton},
                                                              {"settingsMusicButton", &settingsMusicButton},
                                                              {"sfxButton", &sfxButton},
                                                              {"settingsSfxButton", &settingsSfxButton}};
  // An empty reference is not reported here, only an object that lacks its Image.
  for (const auto& [name, ref] : buttons)
    if (GameObject* o = ref->get(); o && !o->getComponent<Image>())
      logLine("SwitchButtonSprite." + std::string(name) + ": '" + o->name() + "' has no Image to show");
}

void SwitchButtonSprite::onFrame() {
  // Each switch sets both of its buttons, so the main menu and the settings menu agree.
  if (LevelManager::musicActive) {
    showSprite(musicButton, musicOnSprite);
    showSprite(settingsMusicButton, musicOnSprite);
  }
  if (!LevelManager::musicActive) {
    showSprite(musicButton, musicOffSprite);
    showSprite(settingsMusicButton, musicOffSprite);
  }
  if (LevelManager::sfxActive) {
    showSprite(sfxButton, sfxOnSprite);
    showSprite(settingsSfxButton, sfxOnSprite);
  }
  if (!LevelManager::sfxActive) {
    showSprite(sfxButton, sfxOffSprite);
    showSprite(settingsSfxButton, sfxOffSprite);
  }
}

}  // namespace egg
