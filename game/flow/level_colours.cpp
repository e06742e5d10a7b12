/*
 * Watches the level number and recolours two named materials and a camera's background when it
 * changes. onFrame starts a blend from the colours on show, mixes them towards the new level's
 * palette and passes the result on through apply(). Once the blend reaches 1 it writes nothing
 * until the level changes again.
 */
#include "game/flow/level_colours.hpp"

#include <algorithm>

#include "game/flow/level_manager.hpp"
#include "platform/core/log.hpp"
#include "platform/core/scene.hpp"
#include "platform/core/time.hpp"
#include "platform/render/render_world.hpp"

namespace egg {

void LevelColours::reflect(Reflector& r) {
  r.field("levelManager", levelManager);
  r.field("camera", camera, FieldRule::mustGive());
  r.field("platformMaterial", platformMaterial);
  r.field("towerMaterial", towerMaterial);
  r.field("platformColours", platformColours, FieldRule::atLeast(1));
  r.field("towerColours", towerColours, FieldRule::atLeast(1));
  r.field("skyColours", skyColours, FieldRule::atLeast(1));
  r.field("blendSeconds", blendSeconds);
}

// The shortest list sets the count, so an index below it is valid in all three.
int LevelColours::levels() const {
  return static_cast<int>(std::min({platformColours.size(), towerColours.size(), skyColours.size()}));
}

// With five levels, level 7 is clamped to 5 and reads index 4, and level 0 reads index 0. With no
// levels the default palette comes back.
LevelColours::Palette LevelColours::palette(int level) const {
  const int n = levels();
  if (n == 0) return {};
  const auto k = static_cast<size_t>(std::clamp(level, 1, n) - 1);
  return {platformColours[k], towerColours[k], skyColours[k]};
}

int LevelColours::levelNow() const { return levelManager ? std::max(levelManager->playerInLevel, 1) : 1; }

void LevelColours::onCreate() {
  if (!levelManager) levelManager = scene().find<LevelManager>();
  if (platformColours.size() != towerColours.size() || towerColours.size() != skyColours.size())
    logLine(gameObject().name() + ": LevelColours lists differ in length (platformColours " +
            std::to_string(platformColours.size()) + ", towerColours " + std::to_string(towerColours.size()) +
            ", skyColours " + std::to_string(skyColours.size()) + "); levels past the shortest use its last entry");
  RenderWorld* world = scene().services().find<RenderWorld>();
  if (world)
    for (const std::string* name : {&platformMaterial, &towerMaterial})
      if (!world->materials().find(*name))
        logLine(gameObject().name() + ": LevelColours names no material '" + *name + "'");
  // The first palette is applied as a finished blend, so the scene opens in its level's colours
  // without a fade.
  target_ = levelNow();
  from_ = shown_ = palette(target_);
  blend_ = 1.f;
  apply();
}

void LevelColours::onFrame() {
  if (const int level = levelNow(); level != target_) {
    // Starting from the colours on show, not the old target, keeps a change in mid-blend from
    // jumping.
    from_ = shown_;
    target_ = level;
    blend_ = 0.f;
  }
  if (blend_ >= 1.f) return;
  // A blendSeconds of 0 or less finishes at once and avoids the division.
  blend_ = blendSeconds > 0.f ? std::min(1.f, blend_ + time().delta / blendSeconds) : 1.f;
  // Eases in and out: a blend of 0.25 gives about 0.16, and 0.5 gives 0.5.
  const float t = blend_ * blend_ * (3.f - 2.f * blend_);
  const Palette to = palette(target_);
  shown_.platform = glm::mix(from_.platform, to.platform, t);
  shown_.tower = glm::mix(from_.tower, to.tower, t);
  shown_.sky = glm::mix(from_.sky, to.sky, t);
  apply();
}

void LevelColours::apply() {
  if (levels() == 0) return;
  if (RenderWorld* world = scene().services().find<RenderWorld>()) {
    world->materials().recolor(platformMaterial, vec4(shown_.platform, 1.f));
    world->materials().recolor(towerMaterial, vec4(shown_.tower, 1.f));
  }
  if (camera) camera->backgroundColor = vec4(shown_.sky, 1.f);
}

}  // namespace egg
