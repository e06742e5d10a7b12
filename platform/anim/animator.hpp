#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/anim/anim_controller.hpp"
#include "platform/core/component.hpp"

namespace egg {

// Plays an animation controller from the scene's "animators" on this object and its children.
class Animator final : public Component {
public:
  std::string controller;
  bool unscaledTime = false;  // menus that must move while the game is paused

  void reflect(Reflector& r) override;
  std::string checkScene(const SceneData& data) const override;
  void prepareParked() override;
  void onEnable() override;
  void onDisable() override;
  void onLateFrame() override;

  void setTrigger(std::string_view name);
  void resetTrigger(std::string_view name);
  void setBool(std::string_view name, bool value);
  bool getBool(std::string_view name) const;
  // True from the frame the object is active, the component on and a controller loaded.
  bool isInitialized() const { return initialized_; }
  std::string currentState() const;

  // What a remade animator (a pooled copy's) takes over: its machine, kept aside until an
  // enable asks for the same controller, and its lists' storage.
  struct Storage {
    std::unique_ptr<AnimStateMachine> machine;
    std::vector<AnimSample> samples;
    std::vector<const AnimEvent*> events;
    std::vector<std::pair<const AnimTrack*, ObjectRef>> targets;
  };
  Storage takeStorage();
  void giveStorage(Storage s);

private:
  GameObject* targetOf(const AnimTrack& track);
  void apply(const AnimSample& s);

  std::unique_ptr<AnimStateMachine> machine_;
  std::unique_ptr<AnimStateMachine> spareMachine_;
  bool initialized_ = false;
  std::vector<AnimSample> samples_;
  std::vector<const AnimEvent*> events_;
  std::vector<std::pair<const AnimTrack*, ObjectRef>> targets_;
};

}  // namespace egg
