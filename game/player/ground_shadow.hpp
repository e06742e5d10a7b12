#pragma once
#include "platform/core/component.hpp"
#include "platform/render/blob_shadow.hpp"

namespace egg {

// Lays the object's blob shadow on the first solid surface straight below it: full and wide
// while it stands, smaller and fainter as it rises, gone with nothing below within reach. It
// looks in the physics step, where the egg's own ground test does, so that the query finds the
// world as that step left it and the run plays out as it would without a shadow.
class GroundShadow final : public Component {
public:
  Ref<BlobShadow> shadow;    // this object's own when not given
  float radius = 0.55f;      // at standing height
  float standHeight = 0.7f;  // the object's centre over the surface it stands on
  float reach = 8.f;         // no shadow from higher than this
  float lift = 0.03f;        // over the surface, so that the disc does not fight it for depth

  void reflect(Reflector& r) override;
  void onCreate() override;
  void onPhysicsStep() override;
};

}  // namespace egg
