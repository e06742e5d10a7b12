#pragma once
#include <string>

#include "platform/core/component.hpp"
#include "platform/core/math.hpp"

namespace egg {

class Bomb;
class MeshRenderer;

// How a bomb warns: its body blinks all along, faster from the moment the egg sets it off and
// faster still as the fuse burns down; the cord goes with the body when the bomb goes up.
class BombFuse final : public Component {
public:
  Ref<Bomb> bomb;                  // on the same object, found at start
  std::string fuseChild = "Fuse";  // the child holding the cord and its spark
  vec4 blinkColor{1.f, 0.15f, 0.08f, 1.f};
  float idleRate = 1.5f;     // blinks per second before the bomb is set off
  float litRate = 6.f;       // ... when it is set off
  float lastRate = 22.f;     // ... as it explodes
  float blinkShare = 0.35f;  // of each blink, the part shown in blinkColor
  bool lit = false;
  bool blinkOn = false;

  void reflect(Reflector& r) override;
  void onStart() override;
  void prepareParked() override;  // the blink's own material is made before the bomb is placed
  void onLateFrame() override;

  // Blinks per second with `burnt` of the fuse gone (0 to 1), or before it is lit (negative).
  float blinkRate(float burnt) const;
  // Share of the fuse burnt now: negative before it is lit.
  float burnt() const;

private:
  ObjectRef fuse_;
  MeshRenderer* body_ = nullptr;
  vec4 bodyColor_{1.f};
  double litAt_ = 0;
  double phase_ = 0;
};

}  // namespace egg
