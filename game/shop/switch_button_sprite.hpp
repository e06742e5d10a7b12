#pragma once
#include <string>

#include "platform/core/component.hpp"

namespace egg {

// Keeps the pictures of the four sound buttons (music and sound effects, on the main menu and in
// the settings menu) in step with the two class-wide switches. Each reference is the image that
// shows a button's picture (its icon, inside the button). The buttons flip the switches
// themselves; this only shows the result.
class SwitchButtonSprite final : public Component {
public:
  ObjectRef musicButton;
  ObjectRef settingsMusicButton;
  ObjectRef sfxButton;
  ObjectRef settingsSfxButton;
  std::string musicOnSprite;
  std::string musicOffSprite;
  std::string sfxOnSprite;
  std::string sfxOffSprite;

  void reflect(Reflector& r) override;
  void onStart() override;
  void onFrame() override;
};

}  // namespace egg
