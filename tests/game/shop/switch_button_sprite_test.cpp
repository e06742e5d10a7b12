// The four sound buttons show their switches in their icons, on the real game scene.
#include <gtest/gtest.h>

#include "game/flow/level_manager.hpp"
#include "game/shop/switch_button_sprite.hpp"
#include "platform/core/game_object.hpp"
#include "platform/ui/ui_pointer.hpp"
#include "platform/ui/ui_widgets.hpp"
#include "tests/support/game_harness.hpp"

namespace egg {
namespace {

using test::GameHarness;

// The frame after start() lets the frame hook write the icons once, so the tests begin with
// pictures that match the switches.
struct ToggleHarness : GameHarness {
  ToggleHarness() { start().frames(1); }
  SwitchButtonSprite& toggles() { return one<SwitchButtonSprite>(); }
  const std::string& sprite(const ObjectRef& button) { return button->getComponent<Image>()->sprite; }
  // Takes the expected names from the component's own fields, so renamed artwork needs no change
  // here. Both buttons of a switch must agree, in the main menu and in the settings menu.
  void expectPictures(bool musicOn, bool sfxOn) {
    auto& t = toggles();
    const std::string& music = musicOn ? t.musicOnSprite : t.musicOffSprite;
    const std::string& sfx = sfxOn ? t.sfxOnSprite : t.sfxOffSprite;
    EXPECT_EQ(sprite(t.musicButton), music);
    EXPECT_EQ(sprite(t.settingsMusicButton), music);
    EXPECT_EQ(sprite(t.sfxButton), sfx);
    EXPECT_EQ(sprite(t.settingsSfxButton), sfx);
  }
};

TEST(SoundToggles, SceneGivesFourButtonsAndTwoDistinctPicturesPerSwitch) {
  ToggleHarness h;
  auto& t = h.toggles();
  for (const ObjectRef* b : {&t.musicButton, &t.settingsMusicButton, &t.sfxButton, &t.settingsSfxButton}) {
    ASSERT_TRUE(*b);
    EXPECT_NE((*b)->getComponent<Image>(), nullptr) << (*b)->name();
  }
  // With equal names for on and off, the picture checks in the other tests would pass whatever the
  // switches said.
  EXPECT_NE(t.musicOnSprite, t.musicOffSprite);
  EXPECT_NE(t.sfxOnSprite, t.sfxOffSprite);
  h.expectPictures(true, true);  // both switches are on at launch
}

TEST(SoundToggles, EveryCombinationShowsOnAllFourButtonsIncludingTheClosedSettingsMenu) {
  ToggleHarness h;
  // The settings buttons are inactive here, so the loop below also proves that their icons are
  // kept up to date while nobody can see them.
  ASSERT_FALSE(h.toggles().settingsMusicButton->activeInHierarchy());
  // The order is off/on, off/off, on/on, on/off. The first pair already differs from the on/on at
  // launch and each later one differs from the pair before, so a stale icon can't pass.
  for (bool music : {false, true})
    for (bool sfx : {true, false}) {
      SCOPED_TRACE(testing::Message() << "music " << music << ", sfx " << sfx);
      // The switches are written directly, without a press, so the icons can follow them only by
      // reading them in the frame.
      LevelManager::musicActive = music;
      LevelManager::sfxActive = sfx;
      h.frames(1);
      h.expectPictures(music, sfx);
    }
}

TEST(SoundToggles, PressingEitherButtonOfASwitchChangesBothPicturesAtTheNextFrame) {
  ToggleHarness h;
  auto& t = h.toggles();
  // The main-menu button goes through the hit test, as a tap would.
  std::string why;
  ASSERT_TRUE(uiClickObject(h.engine().scene, "Canvas/PlayButton/MusicToggle", &why)) << why;
  EXPECT_FALSE(LevelManager::musicActive);
  EXPECT_EQ(h.sprite(t.settingsMusicButton), t.musicOnSprite);  // not before the frame hook
  h.frames(1);
  h.expectPictures(false, true);

  // The settings button, whose icon the switch shows, is bound the same way.
  GameObject* settingsSfx = h.engine().scene.findByPath("Canvas/SettingsMenu/SettingsSfx");
  ASSERT_NE(settingsSfx, nullptr);
  // The settings menu is still closed, so a hit test would not reach this button; its bound event
  // is fired directly instead.
  invokeEvent(settingsSfx->getComponent<Button>()->onClick);
  h.frames(1);
  h.expectPictures(false, false);
  ASSERT_TRUE(uiClickObject(h.engine().scene, "Canvas/PlayButton/SfxToggle", &why)) << why;
  h.frames(1);
  h.expectPictures(false, true);
}

TEST(SoundToggles, MainMenuButtonsGoWithThePlayButton) {
  ToggleHarness h;
  auto& lm = h.one<LevelManager>();
  // A run hides the play button, and the toggles are its children. The click must therefore find
  // nothing to hit, and the music switch keeps its launch value.
  lm.gamePlaying = true;
  h.frames(1);
  std::string why;
  EXPECT_FALSE(uiClickObject(h.engine().scene, "Canvas/PlayButton/MusicToggle", &why));
  EXPECT_TRUE(LevelManager::musicActive);
}

}  // namespace
}  // namespace egg
