#pragma once
#include "platform/core/component.hpp"
#include "platform/ui/ui_widgets.hpp"

namespace egg {

// The distance meter: metres by time, not by position. It keeps the best distance and the five
// distance achievements in the preference store. The game flow switches it on at the start of a
// run, the game-over menu off at its end, and a reset puts the distance back to 0.
class DistanceCounter final : public Component {
public:
  static constexpr int kAchievements = 5;
  static constexpr float kAchievementStep = 100.f;  // achievement N at N × 100 m

  float distance = 0.f;
  float bestDistance = 0.f;
  int bestDistanceInt = 0;
  Ref<Text> distanceText;
  Ref<Text> bestDistanceText;
  Ref<Text> resultDistanceText;
  Ref<Text> resultBestDistanceText;
  float metersPerSecond = 2.f;
  bool meterIncresing = false;

  void reflect(Reflector& r) override;
  void onStart() override;
  void onFrame() override;

  // 1 once achievement n (1 to 5) is unlocked, else 0.
  int achievementUnlocked(int n) const;

private:
  int& achievementFlag(int n);

  int achievement01Unlocked = 0;
  int achievement02Unlocked = 0;
  int achievement03Unlocked = 0;
  int achievement04Unlocked = 0;
  int achievement05Unlocked = 0;
};

}  // namespace egg
