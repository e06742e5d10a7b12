#pragma once
#include <string>
#include <vector>

#include "platform/core/component.hpp"
#include "platform/render/camera.hpp"

namespace egg {

class LevelManager;

// Each level's colours: the platforms, the tower core and the sky behind them (fog follows the
// sky). When the egg reaches another level they blend over blendSeconds, so a player sees the
// change without a jump cut. Entry k of each list is level k + 1.
class LevelColours final : public Component {
public:
  Ref<LevelManager> levelManager;  // found in the scene when not given
  Ref<Camera> camera;              // whose sky follows the level
  std::string platformMaterial = "Platform";
  std::string towerMaterial = "Tower";
  std::vector<vec3> platformColours;
  std::vector<vec3> towerColours;
  std::vector<vec3> skyColours;
  float blendSeconds = 1.2f;

  struct Palette {
    vec3 platform{1.f}, tower{1.f}, sky{0.f};
  };

  void reflect(Reflector& r) override;
  void onCreate() override;
  void onFrame() override;

  int levels() const;
  // Level `level` (1-based; clamped to the levels there are).
  Palette palette(int level) const;
  // What is shown now, part way through a blend or not.
  const Palette& shown() const { return shown_; }
  int targetLevel() const { return target_; }

private:
  void apply();
  int levelNow() const;

  Palette from_, shown_;
  int target_ = 0;
  float blend_ = 1.f;  // 0 at the start of a blend, 1 once the target is reached
};

}  // namespace egg
