// How the hazards show themselves on the real scene data: the bomb's blinking fuse, the eye's
// pupil, the flickering flames, the breaking platform's cracks, the see-through ghost, and
// colours and shapes that no platform or pickup shares. Each template is copied into the game
// scene next to an egg held still away from the tower.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "game/flow/level_manager.hpp"
#include "game/gameover/pause_menu.hpp"
#include "game/player/bomb.hpp"
#include "game/player/bomb_fuse.hpp"
#include "game/player/char_controller.hpp"
#include "game/player/eye_monster.hpp"
#include "game/player/flame_flicker.hpp"
#include "game/player/platform_broken_trigger.hpp"
#include "game/player/pupil_tracker.hpp"
#include "game/player/wall_fire_enemy.hpp"
#include "platform/anim/animator.hpp"
#include "platform/data/blueprint.hpp"
#include "platform/engine/engine.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "platform/render/render_world.hpp"
#include "tests/support/game_harness.hpp"

namespace egg {
namespace {

using test::GameHarness;

// The two spots are level and about 141 units apart (100 in x, 100 in z), so an object spawned at
// the second starts well clear of an egg held at the first.
const vec3 kEggSpot{40.f, 60.f, 40.f};
const vec3 kFarAway{-60.f, 60.f, -60.f};

// Angle between two directions of any length but zero, in degrees. The clamp matters: rounding can
// push the dot product of two nearly equal unit vectors just past 1, where acos gives NaN and
// every comparison would fail.
float degreesApart(const vec3& a, const vec3& b) {
  return glm::degrees(std::acos(std::clamp(glm::dot(glm::normalize(a), glm::normalize(b)), -1.f, 1.f)));
}

// Shared fixture: the harness has already run one frame when a test body starts, so the level
// manager and the egg exist, but the game is started only by tests that call for it.
class HazardLooks : public ::testing::Test {
protected:
  void SetUp() override {
    h.start().frames(1);
    lm = &h.one<LevelManager>();
    egg = &h.one<CharController>();
  }

  // Starts play and gives it a frame before taking hold of the egg. A kinematic body isn't moved
  // by gravity or contacts, so eggAt() stays a fixed reference while frames run.
  void playWithEggHeld() {
    lm->GameStart();
    h.frames(1);
    egg->getComponent<Rigidbody>()->isKinematic = true;
    egg->transform().setPosition(kEggSpot);
  }
  vec3 eggAt() const { return egg->transform().position(); }
  // Copies a template from the scene's own data. An unknown name makes at() throw, which fails the
  // test at once; the default turn is the identity quaternion.
  GameObject* spawn(const std::string& name, const vec3& at, const quat& turn = quat(1.f, 0.f, 0.f, 0.f)) {
    GameObject* g = h.scene().instantiate({h.scene().data()->templates.at(name), name}, at, turn);
    EXPECT_NE(g, nullptr) << name;
    return g;
  }
  // Walks a slash-separated path one name at a time. For "Body/Eye", i = 0 finds the slash at 4
  // and looks up "Body", then i = 5 finds no slash, takes "Eye" and leaves i at 9, past the end. A
  // missing part stops the walk, is reported with the whole path and gives null.
  static GameObject* child(GameObject* root, const std::string& path) {
    Transform* t = &root->transform();
    for (size_t i = 0; t && i < path.size();) {
      size_t j = path.find('/', i);
      if (j == std::string::npos) j = path.size();
      t = t->find(path.substr(i, j - i));
      i = j + 1;
    }
    EXPECT_NE(t, nullptr) << path;
    return t ? &t->gameObject() : nullptr;
  }
  const Material& drawn(GameObject* g) { return g->getComponent<MeshRenderer>()->drawnMaterial(); }

  // Each frame steps 1/60 s, so the frame counts in the tests read as time: 60 frames are one
  // second.
  GameHarness h{1.0 / 60};
  LevelManager* lm = nullptr;
  CharController* egg = nullptr;
};

// Times at which the bomb's body turns to its blink colour, over `seconds`.
std::vector<double> blinkStarts(GameHarness& h, const BombFuse& fuse, double seconds) {
  std::vector<double> starts;
  // Starting from the present state means a blink already under way is not counted; only a change
  // from off to on is, stamped with the time after the frame that showed it.
  bool was = fuse.blinkOn;
  const double end = h.engine().time.time + seconds;
  while (h.engine().time.time < end) {
    h.frames(1);
    if (fuse.blinkOn && !was) starts.push_back(h.engine().time.time);
    was = fuse.blinkOn;
  }
  return starts;
}

TEST_F(HazardLooks, ABombBlinksFasterAndFasterOnceSetOffAndItsFuseGoesWithIt) {
  playWithEggHeld();
  GameObject* obj = spawn("bomb", kFarAway);
  BombFuse& fuse = *obj->getComponent<BombFuse>();
  GameObject* cord = child(obj, "Fuse");
  const vec4 body = drawn(obj).color();

  // Before it is set off: slow blinks in the blink colour, the body's own colour between them.
  const std::vector<double> idle = blinkStarts(h, fuse, 2.0);
  ASSERT_GE(idle.size(), 2u);
  // The time from one start to the next covers a whole cycle, on and off, and is the yardstick for
  // the lit blinks below.
  const double idleGap = idle[1] - idle[0];
  EXPECT_GT(idleGap, 0.4);
  EXPECT_FALSE(fuse.lit);
  bool sawBody = false, sawBlink = false;
  // One second of frames, longer than a single blink, to catch both colours. The comparison is
  // exact, so a blend of the two would match neither.
  for (int i = 0; i < 60; ++i) {
    h.frames(1);
    const vec4 c = drawn(obj).color();
    sawBody = sawBody || c == body;
    sawBlink = sawBlink || c == fuse.blinkColor;
  }
  EXPECT_TRUE(sawBody && sawBlink) << "it blinks between two colours";

  // Moving the bomb to 1.1 units beside the held egg is what sets it off; a single frame must be
  // enough.
  obj->transform().setPosition(eggAt() + vec3(1.1f, 0.f, 0.f));
  h.frames(1);
  ASSERT_TRUE(fuse.lit);
  EXPECT_TRUE(fuse.blinkOn) << "the first blink comes with the set-off";
  const double litAt = h.engine().time.time;
  // The first blink is added by hand because it is already on when blinkStarts begins, and that
  // function would skip it.
  std::vector<double> lit{litAt};
  // Watching stops 1/30 s, or two frames, short of the full fuse, so the bomb is still whole when
  // the cord is checked next. The later advance of 0.1 s then carries it past the explosion.
  for (double t : blinkStarts(h, fuse, Bomb::kFuseSeconds - 1.0 / 30)) lit.push_back(t);
  ASSERT_GE(lit.size(), 4u) << "several blinks within the half-second fuse";
  EXPECT_LT(lit[1] - lit[0], idleGap / 2);
  // With at least four starts there are three or more gaps, so the first and the last compared
  // here are different ones.
  EXPECT_LT(lit.back() - lit[lit.size() - 2], lit[1] - lit[0]) << "the last blinks come quickest";
  EXPECT_TRUE(cord->activeSelf());

  h.advance(0.1);
  EXPECT_FALSE(obj->getComponent<MeshRenderer>()->enabled()) << "exploded on time";
  EXPECT_FALSE(cord->activeSelf()) << "no cord hangs where the bomb was";
}

TEST_F(HazardLooks, ABombsBlinkRateRisesAsItsFuseBurnsDown) {
  GameObject* obj = spawn("bomb", kFarAway);
  const BombFuse& fuse = *obj->getComponent<BombFuse>();
  // The rate for a negative argument is the floor: it must be above zero, and even the rate at 0
  // must beat it. Each later rate must then strictly exceed the one before.
  float last = fuse.blinkRate(-1.f);
  EXPECT_GT(last, 0.f);
  for (float burnt : {0.f, 0.25f, 0.5f, 0.75f, 1.f}) {
    EXPECT_GT(fuse.blinkRate(burnt), last) << "at " << burnt << " of the fuse";
    last = fuse.blinkRate(burnt);
  }
}

struct GazeCase {
  const char* name;
  vec3 eggOffset;    // from the monster, which faces +z
  bool beyondReach;  // the pupil stops at the rim of the eye
};

class PupilGaze : public HazardLooks, public ::testing::WithParamInterface<GazeCase> {};

TEST_P(PupilGaze, ThePupilTurnsTowardsTheEggAsFarAsTheEyeAllows) {
  const GazeCase& c = GetParam();
  egg->getComponent<Rigidbody>()->isKinematic = true;
  // The monster is turned 30 degrees and the egg's offset is turned with it below, so the cases
  // hold in the monster's own frame and a pupil that ignored its parent's rotation would fail.
  GameObject* obj = spawn("eyeMonster", kFarAway, angleAxis(30.f, kUp));
  GameObject* eye = child(obj, "Body/Eye");
  GameObject* pupil = child(obj, "Body/Pupil");
  const float maxAngle = eye->getComponent<PupilTracker>()->maxAngle;
  // Measured between siblings in their parent's space but later compared with a world length, so
  // it relies on the monster and its body being unscaled.
  const float reach = glm::length(pupil->transform().localPosition() - eye->transform().localPosition());
  // Must be read before any frame runs, while the pupil is still at its rest place; afterwards it
  // has turned towards the egg.
  const vec3 ahead = glm::normalize(pupil->transform().position() - eye->transform().position());
  egg->transform().setPosition(obj->transform().position() + angleAxis(30.f, kUp) * c.eggOffset);
  h.frames(2);

  const vec3 centre = eye->transform().position();
  const vec3 look = pupil->transform().position() - centre;
  const vec3 toEgg = eggAt() - centre;
  EXPECT_NEAR(glm::length(look), reach, 1e-3f) << "the pupil stays on the eye";
  if (c.beyondReach) {
    EXPECT_NEAR(degreesApart(look, ahead), maxAngle, 0.5f);
    // Being at the limit angle is not enough, since the pupil could have rolled the wrong way; it
    // must also have come closer to the egg's direction than it was at rest.
    EXPECT_LT(degreesApart(look, toEgg), degreesApart(ahead, toEgg)) << "as near the egg as it can roll";
  } else {
    EXPECT_LT(degreesApart(look, toEgg), 1.f);
  }
}

// Seen from the monster's origin, LeftAndAbove lies about 47 degrees off straight ahead and
// RightAndBelow about 40, both within the pupil's range. ToTheSide is at 90 degrees and Behind
// further still, so those two must end at the limit.
INSTANTIATE_TEST_SUITE_P(
    HazardLooks, PupilGaze,
    ::testing::Values(GazeCase{"Ahead", {0.f, 0.5f, 6.f}, false}, GazeCase{"LeftAndAbove", {-2.5f, 2.f, 3.f}, false},
                      GazeCase{"RightAndBelow", {3.f, -1.5f, 4.f}, false},
                      GazeCase{"ToTheSide", {5.f, 0.5f, 0.f}, true}, GazeCase{"Behind", {0.5f, 0.5f, -5.f}, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HazardLooks, ThePupilKeepsOnTheEggWhileTheMonsterSpins) {
  playWithEggHeld();
  GameObject* obj = spawn("eyeMonster", eggAt() + vec3(0.f, -0.5f, -2.2f));
  EyeMonster& monster = *obj->getComponent<EyeMonster>();
  GameObject* eye = child(obj, "Body/Eye");
  GameObject* pupil = child(obj, "Body/Pupil");
  const float maxAngle = eye->getComponent<PupilTracker>()->maxAngle;
  // The rest direction is kept in the parent's space, so turning it by the parent's rotation in
  // each frame gives where the eye faces at that moment of the spin.
  const vec3 restLocal = glm::normalize(pupil->transform().localPosition() - eye->transform().localPosition());
  int watching = 0;
  for (int i = 0; i < 40; ++i) {
    h.frames(1);
    ASSERT_TRUE(monster.inActivatorRange);
    const vec3 centre = eye->transform().position();
    const vec3 look = pupil->transform().position() - centre;
    const vec3 ahead = eye->transform().parent()->rotation() * restLocal;
    const float lookOffEgg = degreesApart(look, eggAt() - centre);
    const float eggOffAhead = degreesApart(eggAt() - centre, ahead);
    // Within 0.2 degrees of the limit neither branch checks anything, as rounding could put the
    // egg on either side of it.
    if (eggOffAhead < maxAngle - 0.2f) {
      EXPECT_LT(lookOffEgg, 1.f) << "frame " << i << ": the pupil lags the spin";
      ++watching;
    } else if (eggOffAhead > maxAngle + 0.2f) {
      EXPECT_NEAR(degreesApart(look, ahead), maxAngle, 0.5f) << "frame " << i;
    }
  }
  EXPECT_EQ(monster.anim->currentState(), "Spin");
  // Guards against a hollow pass: without it, a spin that kept the egg out of the pupil's range
  // would never test the tracking.
  EXPECT_GT(watching, 5);
}

TEST_F(HazardLooks, FlamesFlickerWithinTheirRangeAndHoldStillWhilePaused) {
  playWithEggHeld();
  GameObject* obj = spawn("wallFire", eggAt() + vec3(0.f, -2.f, -3.f));
  h.frames(2);
  ASSERT_TRUE(obj->getComponent<WallFireEnemy>()->fireParticles->activeSelf());
  for (const char* path : {"Pilot", "Flames/Core", "Flames/Glow"}) {
    GameObject* flame = child(obj, path);
    const FlameFlicker& flicker = *flame->getComponent<FlameFlicker>();
    const float rest = flicker.restScale().y;
    // The extremes start outside the expected values, low at 10 and high at 0, so the first sample
    // replaces both.
    float low = 10.f, high = 0.f, lowGlow = 10.f, highGlow = 0.f;
    for (int i = 0; i < 90; ++i) {
      h.frames(1);
      const float along = flame->transform().localScale().y;
      low = std::min(low, along);
      high = std::max(high, along);
      const float glow = drawn(flame).color().r + drawn(flame).color().g;
      lowGlow = std::min(lowGlow, glow);
      highGlow = std::max(highGlow, glow);
    }
    EXPECT_GE(low, rest * (1.f - flicker.amount) - 1e-4f) << path;
    EXPECT_LE(high, rest * (1.f + flicker.amount) + 1e-4f) << path;
    // The allowed range spans twice the amount, and the flame must cover more than 0.8 of one
    // amount. With a rest length of 1 and an amount of 0.2, it must stay within 0.8 to 1.2 and
    // vary by more than 0.16.
    EXPECT_GT(high - low, rest * flicker.amount * 0.8f) << path << " hardly moves";
    EXPECT_GT(highGlow - lowGlow, 0.05f) << path << " glows evenly";
  }

  GameObject* core = child(obj, "Flames/Core");
  h.one<PauseMenu>().Pause();
  // The scale is recorded only after the pause has had 0.2 s to take hold; from then on it must
  // match exactly, with no tolerance.
  h.advance(0.2);
  const vec3 held = core->transform().localScale();
  h.frames(20);
  EXPECT_EQ(core->transform().localScale(), held) << "a paused game holds the flame";
}

TEST_F(HazardLooks, TheBreakingPlatformShowsCracksOnItsTopUntilItBreaks) {
  lm->GameStart();
  h.frames(1);
  GameObject* obj = spawn("breakingPlatform", kEggSpot);
  GameObject* cracks = child(obj, "Cracks");
  ASSERT_TRUE(cracks->activeInHierarchy());
  std::vector<MeshRenderer*> marks;
  cracks->getComponentsInChildren(marks);
  ASSERT_GE(marks.size(), 6u);
  // The slab's bounds are read while it is still unbroken and serve as the frame for every mark.
  const Bounds slab = obj->getComponent<MeshRenderer>()->worldBounds();
  int onTop = 0;
  for (MeshRenderer* m : marks) {
    const Bounds b = m->worldBounds();
    EXPECT_NE(drawn(&m->gameObject()).color(), drawn(obj).color()) << "a crack shows against the slab";
    EXPECT_TRUE(b.min.x >= slab.min.x - 0.05f && b.max.x <= slab.max.x + 0.05f && b.min.z >= slab.min.z - 0.05f &&
                b.max.z <= slab.max.z + 0.05f)
        << m->gameObject().name() << " lies beyond the platform";
    // A mark counts as on top when its underside is at the slab's top or less than 0.02 above it.
    // For a top at 1.0, an underside at 1.01 counts and one at 0.95 does not, so marks on the
    // sides are allowed but not counted.
    if (b.min.y >= slab.max.y - 1e-3f && b.min.y < slab.max.y + 0.02f) ++onTop;
  }
  EXPECT_GE(onTop, 4) << "cracks lie on the top, where the egg lands";

  // Breaking is triggered directly, so the test doesn't depend on an egg landing.
  obj->getComponent<PlatformBrokenTrigger>()->Fall();
  h.frames(1);
  EXPECT_FALSE(cracks->activeSelf()) << "the cracks go with the slab";
  EXPECT_TRUE(obj->getComponent<PlatformBrokenTrigger>()->brokenPlatform->activeSelf());
}

TEST_F(HazardLooks, TheGhostIsSeeThroughAndItsFaceIsNot) {
  GameObject* obj = spawn("ghost", kFarAway);
  const float alpha = drawn(obj).color().a;
  EXPECT_GT(alpha, 0.3f) << "too faint to see";
  EXPECT_LT(alpha, 0.8f) << "a ghost one cannot see through";
  // The face must be fully opaque, so its alpha is compared with exactly 1.
  for (const char* face : {"EyeLeft", "EyeRight", "Mouth"})
    EXPECT_EQ(drawn(child(obj, face)).color().a, 1.f) << face << " draws solid inside the body";
}

// Materials and kinds of shape of every part of a template, its children too.
void looksOf(const GameObject& g, std::set<std::string>& materials, std::set<MeshShape>& shapes) {
  if (const auto* r = g.getComponent<MeshRenderer>()) {
    materials.insert(r->materialName);
    shapes.insert(r->meshSpec().shape);
  }
  for (Transform* t : g.transform().children()) looksOf(t->gameObject(), materials, shapes);
}

class HazardTemplate : public HazardLooks, public ::testing::WithParamInterface<const char*> {};

TEST_P(HazardTemplate, SharesNoColourWithAPlatformOrAPickupAndHasAShapeOfItsOwn) {
  const MaterialLibrary& library = materialsOf(h.scene());
  std::set<std::string> commonMaterials, materials;
  std::set<MeshShape> commonShapes, shapes;
  for (const char* common : {"pieceSteps", "coin", "bigCoin"})
    looksOf(*spawn(common, kFarAway), commonMaterials, commonShapes);
  GameObject* hazard = spawn(GetParam(), kFarAway);
  looksOf(*hazard, materials, shapes);
  // One renderer's colour stands for the whole hazard; the conversion to vec3 drops alpha, so
  // transparency can't make two like colours count as different.
  const vec3 main = vec3(library.find(hazard->getComponentInChildren<MeshRenderer>(true)->materialName)->color());
  for (const std::string& name : commonMaterials) {
    EXPECT_EQ(materials.count(name), 0u) << GetParam() << " wears " << name;
    // Different material names can still hold near-equal colours, hence the distance check. A
    // difference of 0.1 in each channel gives about 0.17 and fails; 0.12 in each gives about 0.21
    // and passes.
    EXPECT_GT(glm::length(main - vec3(library.find(name)->color())), 0.2f) << GetParam() << " looks like " << name;
  }
  std::vector<MeshShape> own;
  // set_difference needs both ranges sorted, which std::set provides. One shape kind absent from
  // the common templates is enough; the hazard may share the rest.
  std::set_difference(shapes.begin(), shapes.end(), commonShapes.begin(), commonShapes.end(), std::back_inserter(own));
  EXPECT_FALSE(own.empty()) << GetParam() << " is drawn only with the shapes of the platforms and coins";
}

INSTANTIATE_TEST_SUITE_P(
    HazardLooks, HazardTemplate,
    ::testing::Values("bomb", "door", "ghost", "wallSpike", "eyeMonster", "wallFire", "breakingPlatform", "badCoin"));

}  // namespace
}  // namespace egg
