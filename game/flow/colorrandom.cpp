#include "game/flow/colorrandom.hpp"

#include "platform/engine/engine.hpp"
#include "platform/render/camera.hpp"

namespace egg {

void colorrandom::reflect(Reflector& r) {
  r.field("elapsedTime", elapsedTime);
  r.field("camera", camera, FieldRule::mustGive());
}

void colorrandom::onFrame() {
  elapsedTime += time().delta;
  if (elapsedTime < kInterval) return;
  elapsedTime -= kInterval;  // the rest carries over, so the beat does not drift
  // Drawn one by one: the order of a call's arguments is unspecified, and a seed must repeat.
  Random& rnd = engine().random;
  const float red = rnd.value();
  const float green = rnd.value();
  const float blue = rnd.value();
  if (camera) camera->backgroundColor = vec4(red, green, blue, 1.f);
}

}  // namespace egg
