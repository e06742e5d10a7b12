// The hazards on the real scene data: their templates copied into the game scene next to an
// egg held still away from the tower, so that only the hazard under test is near it. Covers
// what wakes each one, its timing and motion, pausing, the sound switches, the deadly parts,
// and the hazards that the tower pieces carry.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/flow/level_manager.hpp"
#include "game/gameover/pause_menu.hpp"
#include "game/player/bomb.hpp"
#include "game/player/char_controller.hpp"
#include "game/player/door.hpp"
#include "game/player/enemy_orbit.hpp"
#include "game/player/enemy_wall_spike.hpp"
#include "game/player/eye_monster.hpp"
#include "game/player/platform_broken_trigger.hpp"
#include "game/player/platform_fragment.hpp"
#include "game/player/wall_fire_enemy.hpp"
#include "platform/anim/animator.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/data/blueprint.hpp"
#include "platform/engine/engine.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/render/renderer.hpp"
#include "tests/support/game_harness.hpp"

namespace egg {
namespace {

using test::GameHarness;

// The harness steps by this much, so the loops below can count time in frames: 60 make a second.
constexpr double kDt = 1.0 / 60;
// The hazards watch this layer alone; the tower's platforms are on layer 0.
constexpr int kEggLayer = 8;
const quat kNoTurn{1.f, 0.f, 0.f, 0.f};
// Well away from the tower and everything on it.
const vec3 kEggSpot{40.f, 60.f, 40.f};
// Where a hazard waits while it must not notice the egg: about 141 units from kEggSpot and at the
// same height.
const vec3 kFarAway{-60.f, 60.f, -60.f};

// The dot product of two unit quaternions is the cosine of half the angle between them, hence the
// doubling: a dot of 0.7071 gives 45, so 90 degrees. The absolute value is needed because q and -q
// are the same turn, and the clamp because rounding can push the dot just over 1, where acos
// returns NaN.
float degreesBetween(const quat& a, const quat& b) {
  return glm::degrees(2.f * std::acos(std::min(1.f, std::abs(glm::dot(a, b)))));
}

// Fixture that runs the real game scene and lets a test place hazards beside the egg. The usual
// course is to start a run and pin the egg, spawn a copy of a template near it or at kFarAway,
// move one of the two to enter or leave range, and advance the clock to either side of the moment
// in question.
class Hazards : public ::testing::Test {
protected:
  // The pointers kept here belong to the scene inside h and are looked up anew for each test. If
  // the layer check fails, googletest skips the test body, as every range result would then be
  // meaningless.
  void SetUp() override {
    h.start().frames(1);
    lm = &h.one<LevelManager>();
    pause = &h.one<PauseMenu>();
    egg = &h.one<CharController>();
    ASSERT_EQ(egg->gameObject().layer(), kEggLayer) << "the egg must be on its own layer for the hazards to notice it";
  }
  // The switch is static and would carry over into the next test; restoring it here also covers a
  // test that stops halfway on a failed ASSERT.
  void TearDown() override { LevelManager::sfxActive = true; }

  // A run in play with the egg held still at kEggSpot (a kinematic body still counts for the
  // activator test and for contacts).
  void playWithEggHeld() {
    lm->GameStart();
    h.frames(1);
    // Pinning comes last, so whatever the first frame of play did to the egg, the test starts from
    // this position.
    holdEggAt(kEggSpot);
  }
  // Being kinematic keeps gravity from pulling the egg away between frames. Nothing here makes the
  // body physical again, so a test that needs a falling egg must not call this.
  void holdEggAt(const vec3& p) {
    egg->getComponent<Rigidbody>()->isKinematic = true;
    egg->transform().setPosition(p);
  }
  vec3 eggAt() const { return egg->transform().position(); }
  // Copies a template of the scene's own data to a world position. The null check is an EXPECT
  // because googletest's ASSERT can only be used in functions that return void; a test should
  // therefore pass names that the scene data has.
  GameObject* spawn(const std::string& name, const vec3& at, const quat& turn = quat(1.f, 0.f, 0.f, 0.f)) {
    GameObject* g = h.scene().instantiate({h.scene().data()->templates.at(name), name}, at, turn);
    EXPECT_NE(g, nullptr) << name;
    return g;
  }
  template <class T>
  T& partOf(GameObject* root) {
    // The copy must hold a T somewhere, as the result is dereferenced right after the check.
    T* t = root->getComponentInChildren<T>(true);
    EXPECT_NE(t, nullptr);
    return *t;
  }
  // Counts living objects by the template they came from. The scene may hold some already, so
  // callers take the number before an event and compare with it afterwards.
  int copiesOf(const std::string& templateName) {
    int n = 0;
    for (auto& o : h.scene().objects())
      if (o->alive() && o->templateName() == templateName) ++n;
    return n;
  }
  // Advancing works on frames and not on scaled time, so it still returns when the pause has
  // brought timeScale to 0. A failed ASSERT leaves only this helper, not the test that called it.
  void pauseGame() {
    pause->Pause();
    h.advance(0.2);
    ASSERT_TRUE(pause->isPaused);
    ASSERT_EQ(h.engine().time.timeScale, 0.f);
  }

  GameHarness h{kDt};
  LevelManager* lm = nullptr;
  PauseMenu* pause = nullptr;
  CharController* egg = nullptr;
};

// The bomb's clock starts in the single frame beside the egg. Checks sit 0.05 s either side of
// both moments: at 0.45 and 0.55 s for the explosion, at 1.45 and 1.55 s for the removal.
TEST_F(Hazards, OneFrameInRangeExplodesTheBombHalfASecondLaterAndRemovesItASecondAfterThat) {
  playWithEggHeld();
  GameObject* obj = spawn("bomb", kFarAway);
  Bomb& bomb = partOf<Bomb>(obj);
  auto* look = obj->getComponent<Renderer>();
  h.frames(2);
  ASSERT_FALSE(bomb.inActivatorRange);

  // Beside the egg for one frame only, near enough to wake it but not touching.
  obj->transform().setPosition(eggAt() + vec3(1.1f, 0.f, 0.f));
  // One frame has to be enough: the bomb is taken away again straight after, and the countdown
  // must go on without the egg.
  h.frames(1);
  ASSERT_TRUE(bomb.inActivatorRange);
  EXPECT_TRUE(bomb.anim->getBool("Explode"));
  EXPECT_TRUE(bomb.bombAudioSource->isPlaying());
  obj->transform().setPosition(kFarAway);
  const double t0 = h.engine().time.time;
  // Counted before the explosion, so that the later check sees exactly one new effect.
  const int effectsBefore = copiesOf("explosionEffect");

  h.advance(0.45);
  EXPECT_TRUE(look->enabled());
  EXPECT_EQ(bomb.instantiatedParticles, 0);
  h.advance(0.1);
  EXPECT_FALSE(look->enabled()) << "gone at " << h.engine().time.time - t0;
  EXPECT_EQ(bomb.instantiatedParticles, 1);
  EXPECT_EQ(copiesOf("explosionEffect"), effectsBefore + 1);
  EXPECT_TRUE(bomb.explodeAudioSource->isPlaying());
  EXPECT_FALSE(bomb.anim->getBool("Explode"));
  // The explosion hides only the renderer. The object itself stays active for the further second,
  // which is why activeSelf is checked here and enabled above.
  h.advance(0.9);
  EXPECT_TRUE(obj->activeSelf());
  h.advance(0.1);
  EXPECT_FALSE(obj->activeSelf()) << "inactive by " << h.engine().time.time - t0;
}

TEST_F(Hazards, ABombThatStaysInRangeMakesOneExplosion) {
  playWithEggHeld();
  GameObject* obj = spawn("bomb", eggAt() + vec3(1.1f, 0.f, 0.f));
  const int effectsBefore = copiesOf("explosionEffect");
  // Long enough for a second explosion at about 1.0 s, had the bomb started a new countdown after
  // the first. The next 0.3 s pass the removal at 1.5 s.
  h.advance(1.3);
  EXPECT_EQ(copiesOf("explosionEffect"), effectsBefore + 1);
  h.advance(0.3);
  EXPECT_FALSE(obj->activeSelf());
  EXPECT_TRUE(lm->gamePlaying) << "near is not touching";
}

TEST_F(Hazards, ABombSleepsOutsideARun) {
  holdEggAt(kEggSpot);
  GameObject* obj = spawn("bomb", eggAt() + vec3(1.1f, 0.f, 0.f));
  // Two seconds outlast the whole 1.5 s from waking to removal, so a bomb that had woken late
  // would show too.
  h.advance(2.0);
  EXPECT_FALSE(partOf<Bomb>(obj).inActivatorRange);
  EXPECT_TRUE(obj->activeSelf());
  EXPECT_TRUE(obj->getComponent<Renderer>()->enabled());
}

TEST_F(Hazards, ADoorOpensWhileTheEggIsNearAndClosesASecondAfterItLeaves) {
  holdEggAt(kEggSpot);  // doors work outside a run too
  // The hinge side away from the egg, the leaf swinging clear of it.
  GameObject* obj = spawn("door", eggAt() + vec3(2.f, -0.85f, 0.f));
  Door& door = partOf<Door>(obj);
  Transform& leaf = door.door->transform();
  // Taken before the first frame, while the leaf still has the rotation of the template; the end
  // of the test compares with it.
  const quat closed = leaf.localRotation();
  const quat open = angleAxis(door.doorOpenDegrees, kUp);
  // The opening must be wide enough to tell the states apart, as the checks below call within 1
  // degree open or closed, and more than 10 degrees closing.
  ASSERT_GT(door.doorOpenDegrees, 45.f);

  h.frames(1);
  EXPECT_TRUE(door.inActivatorRange);
  EXPECT_TRUE(door.doorOpened);
  EXPECT_TRUE(door.doorAudioSource->isPlaying());
  h.advance(0.5);
  EXPECT_LT(degreesBetween(leaf.localRotation(), open), 1.f);

  obj->transform().setPosition(kFarAway);
  // Times since the egg left: at 0.9 s the leaf still stands open, at 1.1 s it has turned more
  // than 10 degrees back, and at 2.1 s it is shut.
  h.advance(0.9);
  EXPECT_FALSE(door.inActivatorRange);
  EXPECT_LT(degreesBetween(leaf.localRotation(), open), 1.f) << "still open within the second";
  h.advance(0.2);
  EXPECT_GT(degreesBetween(leaf.localRotation(), open), 10.f) << "closing after the second";
  EXPECT_TRUE(door.closeDoorAudioSource->isPlaying());
  h.advance(1.0);
  EXPECT_LT(degreesBetween(leaf.localRotation(), closed), 1.f);
  EXPECT_FALSE(door.doorOpened);
}

TEST_F(Hazards, ADoorReenteredWithinASecondEndsUpOpen) {
  holdEggAt(kEggSpot);
  GameObject* obj = spawn("door", eggAt() + vec3(2.f, -0.85f, 0.f));
  Door& door = partOf<Door>(obj);
  // Kept so that the door can return to exactly the place where it first noticed the egg.
  const vec3 near = obj->transform().position();
  h.advance(0.5);
  obj->transform().setPosition(kFarAway);
  h.advance(0.5);
  obj->transform().setPosition(near);
  // The closing routines started while the egg was away still take their steps, against the
  // opening ones; once they have run out only opening is left.
  h.advance(1.5);
  EXPECT_TRUE(door.doorOpened);
  EXPECT_LT(degreesBetween(door.door->transform().localRotation(), angleAxis(door.doorOpenDegrees, kUp)), 1.f);
}

TEST_F(Hazards, AWallSpikeSlidesOnlyWhileTheEggIsNearAndResumesTheSameWay) {
  playWithEggHeld();
  // The spike slides along the mount's z axis, beside the egg but never into it.
  GameObject* mount = spawn("wallSpike", eggAt() + vec3(2.f, -0.6f, -2.f));
  EnemyWallSpike& spike = partOf<EnemyWallSpike>(mount);
  // maxPos is the lower z and minPos the higher one, against what the names suggest; the bounds at
  // the end of the test depend on it.
  ASSERT_LT(spike.maxPos, spike.minPos);
  Transform& t = spike.transform();
  const float z0 = t.localPosition().z;

  h.advance(0.3);
  ASSERT_TRUE(spike.inActivatorRange);
  const float z1 = t.localPosition().z;
  // The absolute value allows either starting direction. The sum holds only while the spike does
  // not turn round within these 0.3 s.
  EXPECT_NEAR(std::abs(z1 - z0), spike.spikeSpeed * 0.3f, 0.1f);
  const bool goingIn = spike.goIn;

  holdEggAt(kFarAway + vec3(0.f, 30.f, 0.f));
  h.advance(0.5);
  EXPECT_FALSE(spike.inActivatorRange);
  // Exact equality, since the egg is moved between frames: the first frame after z1 was read
  // already finds it gone, and the spike may not take even one step.
  EXPECT_EQ(t.localPosition().z, z1) << "frozen";
  const float z2 = t.localPosition().z;

  holdEggAt(kEggSpot);
  h.frames(3);
  EXPECT_EQ(spike.goIn, goingIn);
  // goIn true means z is rising. Comparing the two booleans covers both directions: it must rise
  // if it was going in, and not rise if it was going out.
  EXPECT_EQ(t.localPosition().z > z2, goingIn);

  // Back and forth between the two turning values.
  float lo = 1e9f, hi = -1e9f;
  // 240 frames are 4 s, which must hold a visit to both ends, or lo and hi would not come within
  // 0.1 of the turning values.
  for (int i = 0; i < 240; ++i) {
    h.frames(1);
    lo = std::min(lo, t.localPosition().z);
    hi = std::max(hi, t.localPosition().z);
  }
  EXPECT_NEAR(lo, spike.maxPos, 0.1f);
  EXPECT_NEAR(hi, spike.minPos, 0.1f);
  EXPECT_TRUE(lm->gamePlaying);
}

TEST_F(Hazards, AGhostCirclesItsCentreAndBobsWailingOnlyWhenTheEggIsNear) {
  playWithEggHeld();
  GameObject* obj = spawn("ghost", vec3(0.f, 60.f, 4.f));  // high over the tower, on its axis' circle
  EnemyOrbit& ghost = partOf<EnemyOrbit>(obj);
  ASSERT_TRUE(ghost.orbitObject);
  ASSERT_NE(ghost.speed, 0.f);
  // The ghost takes its first step before the start point is read, so the next 60 frames measure a
  // steady second of circling.
  h.frames(1);
  const vec3 p0 = obj->transform().position();
  float yMin = p0.y, yMax = p0.y;
  for (int i = 0; i < 60; ++i) {
    h.frames(1);
    yMin = std::min(yMin, obj->transform().position().y);
    yMax = std::max(yMax, obj->transform().position().y);
  }
  const vec3 p1 = obj->transform().position();
  EXPECT_NEAR(std::hypot(p1.x, p1.z), 4.f, 1e-3f) << "stays on its circle";
  // The angle is measured from the z axis towards x, the sense of a positive turn about the up
  // axis. The ghost starts near angle 0, so the difference does not wrap as long as it turns less
  // than 180 degrees. At 30 degrees a second, for instance, it would go from (0, 4) to about (2,
  // 3.46).
  const float turned = glm::degrees(std::atan2(p1.x, p1.z) - std::atan2(p0.x, p0.z));
  EXPECT_NEAR(turned, ghost.speed * 1.f, 1.f);
  EXPECT_GT(yMax - yMin, 0.05f) << "bobs";
  EXPECT_LT(yMax - yMin, 1.f);
  EXPECT_FALSE(ghost.ghostAudioSource->isPlaying());

  // Here the egg goes to the ghost, which has to stay on its circle; 2 units away is near enough
  // to be noticed.
  holdEggAt(obj->transform().position() + vec3(0.f, 0.f, 2.f));
  h.frames(2);
  EXPECT_TRUE(ghost.inActivatorRange);
  EXPECT_TRUE(ghost.ghostAudioSource->isPlaying());
}

TEST_F(Hazards, AnEyeMonsterSpinsAndGrowlsWhileTheEggIsNear) {
  playWithEggHeld();
  GameObject* obj = spawn("eyeMonster", kFarAway);
  EyeMonster& monster = partOf<EyeMonster>(obj);
  // A few frames pass before the state is read, here and after the move below, so the animator has
  // time to act on the change.
  h.frames(3);
  ASSERT_TRUE(monster.anim);
  EXPECT_EQ(monster.anim->currentState(), "Idle");
  EXPECT_FALSE(monster.monsterAudioSource->isPlaying());

  obj->transform().setPosition(eggAt() + vec3(2.f, -0.85f, 0.f));
  h.frames(3);
  EXPECT_TRUE(monster.inActivatorRange);
  EXPECT_EQ(monster.anim->currentState(), "Spin");
  EXPECT_TRUE(monster.monsterAudioSource->isPlaying());
  // Checking a second later catches a spin that plays once and falls back to Idle.
  h.advance(1.0);
  EXPECT_EQ(monster.anim->currentState(), "Spin") << "spins again and again";
}

TEST_F(Hazards, AWallFireBurnsWhileTheEggIsNearAndKeepsItsStateOutsidePlay) {
  playWithEggHeld();
  GameObject* obj = spawn("wallFire", kFarAway);
  WallFireEnemy& fire = partOf<WallFireEnemy>(obj);
  h.frames(2);
  EXPECT_FALSE(fire.fireParticles->activeSelf());

  obj->transform().setPosition(eggAt() + vec3(0.f, -2.f, -3.f));  // under the egg's feet, flames away from it
  h.frames(2);
  EXPECT_TRUE(fire.fireParticles->activeSelf());

  // Only the flag is changed, so play can be switched off and on again with the egg still in
  // place, which a real end of the run would not allow.
  lm->gamePlaying = false;
  obj->transform().setPosition(kFarAway);
  h.frames(5);
  EXPECT_TRUE(fire.fireParticles->activeSelf()) << "burns on until the next frame of play";
  lm->gamePlaying = true;
  h.frames(1);
  EXPECT_FALSE(fire.fireParticles->activeSelf());
}

TEST_F(Hazards, EveryHazardFreezesWhilePaused) {
  playWithEggHeld();
  const vec3 e = eggAt();
  // Each hazard has its own side of the egg so that none touches it: the spike at +x, the fire
  // below and towards -z, the door at -x. The half turn makes the door's leaf swing away from the
  // egg.
  GameObject* spikeMount = spawn("wallSpike", e + vec3(2.f, -0.6f, -2.f));
  GameObject* ghostObj = spawn("ghost", vec3(0.f, 60.f, 4.f));
  GameObject* fireObj = spawn("wallFire", e + vec3(0.f, -2.f, -3.f));
  GameObject* doorObj = spawn("door", e + vec3(-2.f, -0.85f, 0.f), angleAxis(180.f, kUp));
  // The fire and the door must already be working before the pause; the check is that they hold
  // their state, not that they stay asleep.
  h.frames(2);
  ASSERT_TRUE(partOf<WallFireEnemy>(fireObj).fireParticles->activeSelf());
  ASSERT_TRUE(partOf<Door>(doorObj).doorOpened);

  pauseGame();
  // Woken only now, while paused: these must not start.
  GameObject* bombObj = spawn("bomb", e + vec3(1.1f, 0.f, 0.f));
  GameObject* monsterObj = spawn("eyeMonster", e + vec3(0.f, -0.85f, 2.f));
  Transform& spike = partOf<EnemyWallSpike>(spikeMount).transform();
  Transform& leaf = partOf<Door>(doorObj).door->transform();
  const vec3 spikeAt = spike.localPosition();
  const vec3 ghostAt = ghostObj->transform().position();
  // The last check measures the closing from this rotation, so the leaf must be more than 10
  // degrees open when the pause catches it.
  const quat leafAt = leaf.localRotation();
  // The door's egg leaves: its closing wait must not run down in stopped time.
  doorObj->transform().setPosition(kFarAway);

  // More than the bomb's 1.5 s and the door's one second of waiting, so a timer that ran through
  // the pause would have finished by now.
  h.advance(2.0);
  EXPECT_EQ(spike.localPosition(), spikeAt);
  EXPECT_EQ(ghostObj->transform().position(), ghostAt);
  EXPECT_TRUE(partOf<WallFireEnemy>(fireObj).fireParticles->activeSelf());
  EXPECT_EQ(leaf.localRotation(), leafAt);
  EXPECT_FALSE(partOf<Bomb>(bombObj).anim->getBool("Explode"));
  EXPECT_TRUE(bombObj->getComponent<Renderer>()->enabled());
  EXPECT_EQ(partOf<EyeMonster>(monsterObj).anim->currentState(), "Idle");
  // Silent while paused, the switch on or not.
  EXPECT_EQ(partOf<Bomb>(bombObj).bombAudioSource->volume(), 0.f);
  EXPECT_EQ(partOf<EnemyOrbit>(ghostObj).ghostAudioSource->volume(), 0.f);
  EXPECT_EQ(partOf<EyeMonster>(monsterObj).monsterAudioSource->volume(), 0.f);
  EXPECT_EQ(partOf<Door>(doorObj).doorAudioSource->volume(), 1.f) << "a door only follows the switch";

  pause->Resume();
  ASSERT_FALSE(pause->isPaused);
  // The same two seconds now run for real: the bomb wakes, explodes and is gone after 1.5 s, and
  // the door shuts after its one-second wait.
  h.advance(2.0);
  EXPECT_NE(ghostObj->transform().position(), ghostAt);
  EXPECT_FALSE(bombObj->activeSelf()) << "went off once play resumed";
  EXPECT_GT(degreesBetween(leaf.localRotation(), leafAt), 10.f) << "closed once time ran again";
}

TEST_F(Hazards, SoundsFollowTheEffectsSwitch) {
  playWithEggHeld();
  GameObject* bombObj = spawn("bomb", kFarAway);
  GameObject* doorObj = spawn("door", kFarAway + vec3(10.f, 0.f, 0.f));
  GameObject* platform = spawn("breakingPlatform", kFarAway + vec3(-10.f, 0.f, 0.f));
  h.frames(1);
  // Plain pointers into the three spawned copies, which stay in place for the whole test.
  const std::vector<AudioSource*> sources = {
      partOf<Bomb>(bombObj).bombAudioSource.get(), partOf<Bomb>(bombObj).explodeAudioSource.get(),
      partOf<Door>(doorObj).doorAudioSource.get(), partOf<Door>(doorObj).closeDoorAudioSource.get(),
      partOf<PlatformBrokenTrigger>(platform).platformAudioSource.get()};
  // Off comes first, so the second pass has to raise the volumes again and not merely find them at
  // 1.
  for (bool on : {false, true}) {
    LevelManager::sfxActive = on;
    // The hazards set their volumes in their own update, so a frame must pass after the switch
    // changes.
    h.frames(1);
    for (AudioSource* s : sources) {
      ASSERT_NE(s, nullptr);
      EXPECT_EQ(s->volume(), on ? 1.f : 0.f) << s->gameObject().path();
    }
  }
}

TEST_F(Hazards, ABreakingPlatformDropsTheEggAndItsFragmentsFallFastThenGo) {
  lm->GameStart();
  h.frames(1);
  GameObject* obj = spawn("breakingPlatform", kEggSpot);
  PlatformBrokenTrigger& platform = partOf<PlatformBrokenTrigger>(obj);
  auto* solid = platform.getComponent<Collider>();
  ASSERT_NE(solid, nullptr);
  // Being a trigger is the sign of a broken platform: contacts are still felt, but nothing is held
  // up any more.
  ASSERT_FALSE(solid->isTrigger);
  ASSERT_FALSE(platform.brokenPlatform->activeSelf());
  // This is the collider's centre in world space; the surface lies a little higher.
  const vec3 top = platform.transform().transformPoint(solid->center);
  egg->transform().setPosition(top + vec3(0.f, 1.2f, 0.f));  // drops onto it, the body physical

  // Waits up to one second for the landing and stops in the frame of the break, so that brokeAt is
  // taken close to it.
  for (int i = 0; i < 60 && !solid->isTrigger; ++i) h.frames(1);
  ASSERT_TRUE(solid->isTrigger) << "broke when the egg landed";
  EXPECT_FALSE(platform.getComponent<Renderer>()->enabled());
  EXPECT_TRUE(platform.brokenPlatform->activeSelf());
  EXPECT_TRUE(platform.platformAudioSource->isPlaying());
  const double brokeAt = h.engine().time.time;

  std::vector<PlatformFragment*> fragments;
  platform.brokenPlatform->getComponentsInChildren(fragments);
  ASSERT_FALSE(fragments.empty());
  Rigidbody* body = fragments[0]->getComponent<Rigidbody>();
  // These references turn false once their object is gone, so they can be asked after the removal,
  // when the plain pointers above must not be used.
  const ObjectRef fragment(&fragments[0]->gameObject());
  const ObjectRef whole(&platform.gameObject());
  h.advance(0.2);
  // Its own gravity plus 50 more, from its first step on.
  const float expected = -(9.81f + 50.f) * float(h.engine().time.time - brokeAt);
  // After 0.2 s the speed should be about 59.81 * 0.2, or 12 units a second downwards; the 15
  // percent, about 1.8, allow for the physics steps not falling together with the frames.
  EXPECT_NEAR(body->velocity.y, expected, std::abs(expected) * 0.15f);
  h.advance(0.3);
  EXPECT_LT(eggAt().y, top.y - 0.5f) << "the egg fell through";
  EXPECT_TRUE(lm->gamePlaying);

  // Both lifetimes are copied now, since their owners are destroyed before the last use.
  const float fragmentLife = fragments[0]->lifetime;
  const float platformLife = platform.lifetime;
  ASSERT_LT(fragmentLife, platformLife) << "the fragments go by their own lifetime";
  // Half a second has passed since the break, and 0.05 s is kept as a margin. With a fragment life
  // of 2 s and a platform life of 3 s the checks would fall at 1.95, 2.05 and 3.05 s.
  h.advance(fragmentLife - 0.5 - 0.05);
  EXPECT_TRUE(fragment);
  h.advance(0.1);
  EXPECT_FALSE(fragment) << "gone " << fragmentLife << " s after its first step";
  EXPECT_TRUE(whole);
  h.advance(platformLife - fragmentLife);
  EXPECT_FALSE(whole) << "gone after its lifetime";
}

TEST_F(Hazards, ABreakingPlatformHoldsAnythingButTheEgg) {
  GameObject* obj = spawn("breakingPlatform", kFarAway);
  PlatformBrokenTrigger& platform = partOf<PlatformBrokenTrigger>(obj);
  auto* solid = platform.getComponent<Collider>();
  const vec3 top = platform.transform().transformPoint(solid->center);
  GameObject& crate = h.scene().createObject("Crate");
  crate.transform().setPosition(top + vec3(0.f, 1.f, 0.f));
  crate.addComponent<Rigidbody>();
  crate.addComponent<BoxCollider>().size = vec3(0.5f);
  // The crate is handed to the scene only after it has its position, body and collider.
  h.scene().place(crate);
  h.advance(1.5);
  EXPECT_FALSE(solid->isTrigger);
  EXPECT_TRUE(platform.getComponent<Renderer>()->enabled());
  // From the collider's centre it is 0.15 up to the surface and another 0.25 to the middle of the
  // half-unit crate.
  EXPECT_NEAR(crate.transform().position().y, top.y + 0.15f + 0.25f, 0.05f) << "resting on it";
}

// Each hazard's deadly part, brought onto the egg during a run, ends it.
struct DeadlyPart {
  // Template to copy. It also becomes the name of the test case, so it must be unique in the list
  // and made of letters, digits or underscores.
  const char* hazard;
  const char* part;  // below the copy's top; "" for the top itself
};
// Adds the parameter to the fixture above, so each deadly part gets a fresh scene and its own run.
class HazardsThatKill : public Hazards, public ::testing::WithParamInterface<DeadlyPart> {};

TEST_P(HazardsThatKill, TouchingTheEnemyPartEndsTheRun) {
  playWithEggHeld();
  GameObject* obj = spawn(GetParam().hazard, kFarAway);
  GameObject* part = obj;
  // Walks down the path one name at a time: Leaf/Panel goes to Leaf, then to its child Panel. An
  // empty path skips the loop and leaves the copy's top as the part.
  for (const char* p = GetParam().part; *p;) {
    std::string name;
    while (*p && *p != '/') name += *p++;
    if (*p == '/') ++p;
    Transform* child = part->transform().find(name);
    ASSERT_NE(child, nullptr) << name;
    part = &child->gameObject();
  }
  ASSERT_TRUE(part->compareTag("Enemy")) << part->path();
  auto* volume = part->getComponent<Collider>();
  ASSERT_NE(volume, nullptr);
  EXPECT_TRUE(volume->isTrigger) << "the egg only feels triggers";
  // Follow the part for a few frames: some move, and a wall fire's flames light only once the
  // egg is near.
  for (int i = 0; i < 10 && lm->gamePlaying; ++i) {
    // The target is worked out anew each frame, at the collider's centre and not the object's
    // origin, which may lie outside the volume.
    holdEggAt(part->transform().transformPoint(volume->center));
    h.frames(1);
  }
  EXPECT_FALSE(lm->gamePlaying);
  // The end of a run also switches the egg off, which tells a death from a flag that was merely
  // cleared.
  EXPECT_FALSE(egg->gameObject().activeSelf());
}

INSTANTIATE_TEST_SUITE_P(Scene, HazardsThatKill,
                         ::testing::Values(DeadlyPart{"bomb", ""}, DeadlyPart{"door", "Leaf/Panel"},
                                           DeadlyPart{"ghost", ""}, DeadlyPart{"wallSpike", "Spike"},
                                           DeadlyPart{"eyeMonster", "Body"}, DeadlyPart{"wallFire", "Flames"}),
                         [](const auto& info) { return std::string(info.param.hazard); });

// The hazards as the tower pieces carry them.
TEST_F(Hazards, EveryPieceHazardWatchesTheEggAndNothingElseAndHasItsParts) {
  const int eggLayer = egg->gameObject().layer();
  const std::vector<std::string> pieces = {"pieceSteps",  "pieceRing",   "pieceGap",    "pieceSpiral", "pieceZigzag",
                                           "pieceNarrow", "pieceSparse", "pieceLedges", "pieceLast"};
  int hazardsLow = 0, hazardsHigh = 0;
  float x = 100.f;
  for (const std::string& name : pieces) {
    // The step is added before use, so the nine pieces stand at 120, 140 and so on up to 280,
    // clear of the tower and of each other.
    GameObject* piece = spawn(name, vec3(x += 20.f, 0.f, 0.f));
    std::vector<Collider*> colliders;
    piece->getComponentsInChildren(colliders, true);
    uint32_t towerLayers = 0;
    // Collects one bit for each layer that carries something solid; a platform on layer 0 sets the
    // value 1. Fragments are left out, since they are loose debris and not ground to stand on.
    for (Collider* c : colliders)
      if (!c->isTrigger && !c->getComponent<PlatformFragment>()) towerLayers |= 1u << c->gameObject().layer();
    struct Watch {
      std::string who;
      int mask;
    };
    std::vector<Watch> watches;
    std::vector<Bomb*> bombs;
    std::vector<Door*> doors;
    std::vector<EnemyOrbit*> ghosts;
    std::vector<EnemyWallSpike*> spikes;
    std::vector<EyeMonster*> monsters;
    std::vector<WallFireEnemy*> fires;
    std::vector<PlatformBrokenTrigger*> breakers;
    piece->getComponentsInChildren(bombs, true);
    piece->getComponentsInChildren(doors, true);
    piece->getComponentsInChildren(ghosts, true);
    piece->getComponentsInChildren(spikes, true);
    piece->getComponentsInChildren(monsters, true);
    piece->getComponentsInChildren(fires, true);
    piece->getComponentsInChildren(breakers, true);
    for (Bomb* c : bombs) {
      watches.push_back({c->gameObject().path(), c->activatorLayer});
      EXPECT_TRUE(c->bombAudioSource && c->explodeAudioSource && c->dieEffects) << c->gameObject().path();
    }
    for (Door* c : doors) {
      watches.push_back({c->gameObject().path(), c->activatorLayer});
      // The leaf must hang below this very door, so a reference that points into another copy of
      // the piece would fail.
      EXPECT_TRUE(c->door && c->door->transform().isChildOf(c->transform())) << c->gameObject().path();
      EXPECT_TRUE(c->doorAudioSource && c->closeDoorAudioSource) << c->gameObject().path();
    }
    for (EnemyOrbit* c : ghosts) {
      watches.push_back({c->gameObject().path(), c->activatorLayer});
      // An ASSERT, because the centre is dereferenced on the next line.
      ASSERT_TRUE(c->orbitObject) << c->gameObject().path();
      const vec3 centre = c->orbitObject->transform().localPosition();
      EXPECT_TRUE(centre.x == 0.f && centre.z == 0.f) << "circles the tower's axis";
      EXPECT_TRUE(c->ghostAudioSource) << c->gameObject().path();
    }
    for (EnemyWallSpike* c : spikes) watches.push_back({c->gameObject().path(), c->activatorLayer});
    for (EyeMonster* c : monsters) {
      watches.push_back({c->gameObject().path(), c->activatorLayer});
      EXPECT_TRUE(c->monsterAudioSource) << c->gameObject().path();
    }
    for (WallFireEnemy* c : fires) {
      watches.push_back({c->gameObject().path(), c->activatorLayer});
      EXPECT_TRUE(c->fireParticles && c->fireParticles->transform().isChildOf(c->transform()))
          << c->gameObject().path();
    }
    // Breaking platforms have no activator mask to check, so they get no Watch entry and are added
    // to the hazard count separately.
    for (PlatformBrokenTrigger* c : breakers) {
      EXPECT_TRUE(c->brokenPlatform && c->platformAudioSource) << c->gameObject().path();
    }
    for (const Watch& w : watches) {
      // The mask is a set of layer bits: the egg's layer 8 is the value 256. A mask of 256 passes
      // both checks beside a tower on layer 0, while 257 would fail the second.
      EXPECT_NE(w.mask & (1 << eggLayer), 0) << w.who << " does not see the egg's layer " << eggLayer;
      EXPECT_EQ(uint32_t(w.mask) & towerLayers, 0u) << w.who << " would take the tower for the egg";
    }
    const bool hard = name == "pieceZigzag" || name == "pieceNarrow" || name == "pieceSparse" ||
                      name == "pieceLedges" || name == "pieceLast";
    (hard ? hazardsHigh : hazardsLow) += int(watches.size() + breakers.size());
  }
  EXPECT_GT(hazardsLow, 0);
  // Totals and not averages are compared, five harder pieces against four easier ones.
  EXPECT_GT(hazardsHigh, hazardsLow);
}

}  // namespace
}  // namespace egg
