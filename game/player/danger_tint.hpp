#pragma once
#include "platform/core/component.hpp"

namespace egg {

class CharController;
class Image;
class LevelManager;

// Warns of a fall before it happens: while a run is played, the tint's opacity rises from 0 to
// maxAlpha as the egg sinks from warnHeight above the killing volume's top down to that top.
class DangerTint final : public Component {
public:
  ObjectRef killZone;
  Ref<Image> tint;
  float warnHeight = 8.f;
  float maxAlpha = 0.7f;
  float danger = 0.f;  // 0 safe to 1 at the volume's top, as last shown

  void reflect(Reflector& r) override;
  void onStart() override;
  void onFrame() override;

  // The danger for an egg whose lowest point is `gap` above the volume's top.
  float dangerAt(float gap) const;

private:
  Ref<CharController> egg_;
  Ref<LevelManager> manager_;
};

}  // namespace egg
