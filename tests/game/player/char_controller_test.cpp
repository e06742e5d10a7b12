// The egg on the real scene and the real physics: standing on the sinking, turning tower, jumps
// and double jumps, taps outside a run, sound volumes and the character's dressing.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/game_session.hpp"
#include "game/flow/level_manager.hpp"
#include "game/flow/spawn_ref_rotation.hpp"
#include "game/flow/tower_movement.hpp"
#include "game/game_components.hpp"
#include "game/player/broken_egg_mat_switch.hpp"
#include "game/player/char_controller.hpp"
#include "game/shop/character_selection.hpp"
#include "platform/anim/animator.hpp"
#include "platform/data/scene_error.hpp"
#include "platform/data/scene_loader.hpp"
#include "platform/engine/scene_loading.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "tests/support/game_harness.hpp"
#include "tests/support/tap_injector.hpp"

namespace egg {
namespace {

using test::GameHarness;

constexpr float kHalfHeight = 0.7f;  // the egg's capsule, centre to underside
const float kJumpSpeed = std::sqrt(2.f * 5.1f * 20.f);
const float kDoubleJumpSpeed = std::sqrt(2.f * 3.f * 20.f);

// The real game with a tap the test can give in any frame, on top of the scripted inputs.
struct EggRun {
  GameHarness h;
  test::TapInjector taps{h.start().engine()};
  CharController* cc = nullptr;
  LevelManager* lm = nullptr;

  EggRun() {
    h.frames(1);
    cc = &h.one<CharController>();
    lm = &h.one<LevelManager>();
  }
  void play() {
    lm->GameReady();
    lm->GameStart();
  }
  void frame(bool tap = false) {
    if (tap) taps.tapNextFrame();
    h.frames(1);
  }
  float y() const { return cc->transform().position().y; }
  float vy() const { return cc->rb->velocity.y; }
  // Distance straight down (or up) to the nearest solid thing, or -1 within `range`.
  float gap(float dirY, float range) {
    RaycastHit hit;
    if (!h.engine().physics()->raycast(cc->transform().position(), vec3(0.f, dirY, 0.f), range, hit)) return -1.f;
    return hit.distance;
  }
};

TEST(CharController, StandsOnTheSinkingTowerAndRunsBetweenTaps) {
  EggRun e;
  e.play();
  int grounded = 0, carried = 0, sawFall = 0, silentFrames = 0, sinceLanding = 0;
  float lastGroundedY = NAN;
  // The tower turns, so the egg drops off the end of each arc onto a lower one; a landing from a
  // drop of a few units settles into rest within a few steps.
  constexpr int kSettleFrames = 6;
  for (int i = 0; i < 6 * 60; ++i) {
    e.frame();
    // Without taps the egg ends at the killing volume within a few seconds; the run is over then.
    if (!e.lm->gamePlaying) break;
    auto* cc = e.cc;
    if (!cc->isGrounded) {
      EXPECT_FALSE(cc->isRunning);
      EXPECT_FALSE(cc->runParticles->activeSelf());
      EXPECT_FALSE(cc->runAudioSource->isPlaying());
      EXPECT_FALSE(cc->anim->getBool("Running"));
      if (cc->falling && !cc->isJumping && cc->anim->currentState() == "Fall") ++sawFall;
      lastGroundedY = NAN;
      sinceLanding = 0;
      continue;
    }
    ++grounded;
    if (++sinceLanding <= kSettleFrames) {
      lastGroundedY = NAN;
      continue;
    }
    // Resting on the platform top: the ray finds it just under the egg's underside.
    const float below = e.gap(-1.f, 2.f);
    // The ground test is the last physics step's: in the frame the egg passes an arc's end the
    // arc may already have turned away.
    if (below < 0.f) continue;
    EXPECT_GE(below, kHalfHeight - 0.1f) << i;
    EXPECT_LE(below, cc->rayGroundedLength) << i;
    EXPECT_FALSE(cc->falling || cc->isJumping || cc->isDoubleJumping) << i;
    EXPECT_TRUE(cc->isRunning);
    EXPECT_TRUE(cc->runParticles->activeSelf());
    // The run sound may end within a frame; it starts again in the next one.
    silentFrames = cc->runAudioSource->isPlaying() ? 0 : silentFrames + 1;
    EXPECT_LE(silentFrames, 1) << i;
    EXPECT_TRUE(cc->anim->getBool("Running"));
    // Carried down with the piece: never rises, never drops faster than the tower sinks.
    if (!std::isnan(lastGroundedY)) {
      const float dy = e.y() - lastGroundedY;
      EXPECT_LE(dy, 0.002f) << i;
      EXPECT_GE(dy, -0.06f) << i;
      ++carried;
    }
    lastGroundedY = e.y();
  }
  EXPECT_GT(grounded, 60) << "the egg should have stood for over a second";
  EXPECT_GT(carried, 60);
  EXPECT_GT(sawFall, 0) << "dropping off an edge shows the falling look";
}

// One flight after a tap on the ground: launch speed, take-off height, apex, and whether it rose
// freely (no platform above cut it short).
struct JumpRecord {
  float launch = 0, takeOff = 0, apex = 0;
  bool free = false;
};

JumpRecord jumpFromGround(EggRun& e) {
  JumpRecord r;
  r.takeOff = e.y();
  e.frame(true);
  r.launch = e.vy();
  float lastRising = r.launch;
  r.apex = e.y();
  for (int i = 0; i < 120 && e.vy() > 0.f; ++i) {
    lastRising = e.vy();
    e.frame();
    r.apex = std::max(r.apex, e.y());
  }
  // A free rise loses 0.4 units/s per fixed step, so its last rising speed is below 0.45; a
  // bump under a platform stops it from higher up.
  r.free = lastRising < 0.45f;
  return r;
}

// Runs until the egg has stood for a few frames (false if it never does within `seconds`).
bool settle(EggRun& e, double seconds = 3) {
  int standing = 0;
  for (int i = 0; i < seconds * 60; ++i) {
    e.frame();
    standing = e.cc->isGrounded ? standing + 1 : 0;
    if (standing >= 5) return true;
  }
  return false;
}

// The pieces are stacked with a platform over the egg every 5 units, which a full jump would
// hit; the flight tests take away every platform in the band above the egg.
void clearSkyAbove(EggRun& e, float height) {
  for (auto* piece : e.h.scene().findAll<TowerMovement>())
    for (Transform* c : piece->transform().children()) {
      GameObject& arc = c->gameObject();
      const float y = c->position().y;
      if (arc.name().rfind("Platform", 0) == 0 && y > e.y() && y < e.y() + height) arc.setActive(false);
    }
  ASSERT_LT(e.gap(1.f, height), 0.f) << "something solid is still above the egg";
}

void holdTower(EggRun& e) {
  for (auto* piece : e.h.scene().findAll<TowerMovement>()) piece->moveSpeed = 0.f;
  for (auto* turn : e.h.scene().findAll<SpawnRefRotation>()) {
    turn->cancelInvokes();  // the speed-up would set it turning again
    turn->rotationSpeed = 0.f;
  }
}

TEST(CharController, JumpLeavesAtTheLaunchSpeedAndPeaksAtTheSteppedHeight) {
  EggRun e;
  e.play();
  for (int jump = 0; jump < 3; ++jump) {
    ASSERT_TRUE(settle(e)) << "jump " << jump;
    clearSkyAbove(e, 8.f);
    JumpRecord r = jumpFromGround(e);
    EXPECT_NEAR(r.launch, kJumpSpeed, 0.01f) << jump;
    EXPECT_TRUE(r.free) << jump;
    // The fixed step loses about v*dt/2 of the ideal 5.1.
    EXPECT_NEAR(r.apex - r.takeOff, 4.96f, 0.1f) << jump;
  }
}

TEST(CharController, DoubleJumpOnlyOnTheWayDownAndOncePerFlight) {
  EggRun e;
  e.play();
  // Dropping without a jump (onto the first platform): the first tap on the way down counts.
  while (!e.cc->falling) e.frame();
  e.frame(true);
  EXPECT_NEAR(e.vy(), kDoubleJumpSpeed, 0.01f);
  EXPECT_TRUE(e.cc->isDoubleJumping);
  EXPECT_FALSE(e.cc->isJumping);

  ASSERT_TRUE(settle(e));
  EXPECT_FALSE(e.cc->isDoubleJumping) << "landing gives the double jump back";
  // The flights below last over two seconds: the tower stands still for them, so the egg comes
  // down on the platform it left whatever the layout around it.
  holdTower(e);
  clearSkyAbove(e, 12.f);
  e.frame(true);
  ASSERT_NEAR(e.vy(), kJumpSpeed, 0.01f);
  for (int k = 0; k < 6; ++k) e.frame();  // clear of the ground ray

  // Rising: a tap changes nothing.
  const float rising = e.vy();
  ASSERT_GT(rising, 3.f);
  e.frame(true);
  EXPECT_LE(e.vy(), rising) << "a tap while rising must not launch";
  EXPECT_GT(e.vy(), rising - 0.81f);
  EXPECT_FALSE(e.cc->isDoubleJumping);

  // First tap on the way down: the double jump replaces the fall speed.
  while (!e.cc->falling) e.frame();
  for (int k = 0; k < 10; ++k) e.frame();
  ASSERT_FALSE(e.cc->isGrounded);
  e.frame(true);
  EXPECT_NEAR(e.vy(), kDoubleJumpSpeed, 0.01f);
  EXPECT_TRUE(e.cc->isDoubleJumping);

  // Any later tap in the same flight does nothing.
  while (!e.cc->falling) e.frame();
  const float falling = e.vy();
  e.frame(true);
  EXPECT_LE(e.vy(), falling + 1e-4f) << "a second double jump";
  EXPECT_TRUE(e.cc->isDoubleJumping);

  // A tap in the frame the ground ray hits again is a full jump.
  while (!e.cc->isGrounded) e.frame();
  e.frame(true);
  EXPECT_NEAR(e.vy(), kJumpSpeed, 0.01f);
  EXPECT_TRUE(e.cc->isJumping);
  EXPECT_FALSE(e.cc->isDoubleJumping);
}

// The egg's weight is its model's: a flat squash on landing, a tall stretch on take-off, a wobble
// after the double jump; the body the physics moves keeps its size throughout.
TEST(CharController, ModelSquashesOnLandingStretchesOnTakeOffAndWobblesOnTheDoubleJump) {
  EggRun e;
  e.play();
  ASSERT_TRUE(settle(e));
  clearSkyAbove(e, 12.f);
  // Still, so the egg comes down where it left and stays on the platform while the squash plays out.
  holdTower(e);
  const Transform& model = e.cc->characterModel->transform();
  const Transform& body = e.cc->transform();
  float tallest = 1.f, flattest = 1.f;
  auto watch = [&](int frames) {
    for (int k = 0; k < frames; ++k) {
      e.frame();
      tallest = std::max(tallest, model.localScale().y);
      flattest = std::min(flattest, model.localScale().y);
      EXPECT_EQ(body.localScale(), vec3(1.f)) << "the physics body must keep its size";
    }
  };
  e.frame(true);
  watch(8);
  EXPECT_GT(tallest, 1.15f) << "no stretch on take-off";

  // The double jump: the height of the model swings about 1 several times.
  while (!e.cc->falling) e.frame();
  e.frame(true);
  ASSERT_TRUE(e.cc->isDoubleJumping);
  int swings = 0;
  bool above = model.localScale().y > 1.f;
  for (int k = 0; k < 20; ++k) {
    e.frame();
    const bool now = model.localScale().y > 1.f;
    swings += now != above;
    above = now;
  }
  EXPECT_GE(swings, 3) << "no wobble after the double jump";

  // Down on the platform: the model flattens, then stands back at its own size.
  while (!e.cc->isGrounded) e.frame();
  flattest = 1.f;
  watch(4);
  EXPECT_LT(flattest, 0.8f) << "no squash on landing";
  EXPECT_EQ(e.cc->anim->currentState(), "Land");
  watch(30);
  EXPECT_NEAR(model.localScale().y, 1.f, 0.1f) << "the squash must end";
  EXPECT_EQ(e.cc->anim->currentState(), "Run");
}

TEST(CharController, MovementFlagsKeepTheirValueExactlyAtTheThresholds) {
  EggRun e;
  auto* cc = e.cc;
  e.lm->gamePlaying = true;
  cc->rb->setEnabled(false);  // out of the physics world: its velocity is ours to set
  struct Case {
    float vy;
    bool fallingBefore, goingUpBefore, fallingAfter, goingUpAfter;
  } cases[] = {
      {-0.1f, true, false, true, false},  {-0.1f, false, false, false, false}, {0.1f, false, true, false, true},
      {0.1f, false, false, false, false}, {-0.2f, false, true, true, false},   {0.2f, true, false, false, true},
      {0.f, true, true, false, false},
  };
  for (auto c : cases) {
    cc->rb->velocity = vec3(0.f, c.vy, 0.f);
    cc->falling = c.fallingBefore;
    cc->goingUp = c.goingUpBefore;
    e.frame();
    ASSERT_FALSE(cc->isGrounded);
    EXPECT_EQ(cc->falling, c.fallingAfter) << c.vy << " " << c.fallingBefore;
    EXPECT_EQ(cc->goingUp, c.goingUpAfter) << c.vy << " " << c.goingUpBefore;
  }
}

TEST(CharController, TapsOutsideARunNeverJumpAndTheFlagsStayClear) {
  EggRun e;
  // Physical but not playing: the controller's gravity still pulls the egg onto the platform.
  e.cc->rb->isKinematic = false;
  float lowest = e.y();
  bool landed = false;
  for (int i = 0; i < 3 * 60; ++i) {
    e.frame(true);
    auto* cc = e.cc;
    EXPECT_LT(e.vy(), 1.f) << i << ": no launch (a landing may bounce a little)";
    EXPECT_FALSE(cc->isRunning || cc->isJumping || cc->isDoubleJumping || cc->falling || cc->goingUp) << i;
    EXPECT_FALSE(cc->runParticles->activeSelf());
    EXPECT_FALSE(cc->runAudioSource->isPlaying());
    EXPECT_FALSE(cc->anim->getBool("Running"));
    lowest = std::min(lowest, e.y());
    landed = landed || cc->isGrounded;
  }
  EXPECT_TRUE(landed);
  EXPECT_LT(lowest, 1.5f - 0.5f) << "the egg falls under the controller's gravity";
}

TEST(CharController, SoundSourcesFollowTheEffectsSwitchAndStillPlayMuted) {
  EggRun e;
  auto* cc = e.cc;
  Ref<AudioSource>* sources[] = {&cc->coinAudioSource, &cc->bigCoinAudioSource, &cc->looseCoinAudioSource,
                                 &cc->jumpAudioSource, &cc->runAudioSource};
  for (bool playing : {false, true}) {
    if (playing) e.play();
    for (bool on : {false, true, false}) {
      LevelManager::sfxActive = on;
      e.frame();
      for (auto* s : sources) EXPECT_EQ((*s)->volume(), on ? 1.f : 0.f) << playing << on;
    }
  }
  cc->Jump();
  EXPECT_TRUE(cc->jumpAudioSource->isPlaying()) << "muted sounds are still started";
  EXPECT_EQ(cc->jumpAudioSource->volume(), 0.f);
}

TEST(CharController, DressingFollowsTheSelectedCharacter) {
  EggRun e;
  auto* cc = e.cc;
  auto* body = cc->characterModel->getComponent<MeshRenderer>();
  ASSERT_NE(body, nullptr);
  // Accessory of each character number; those left out wear none.
  const std::pair<ObjectRef*, int> accessories[] = {{&cc->alienCharacterAntenna, 2}, {&cc->crazyCharacterHat, 4},
                                                    {&cc->robotCharacterAntenna, 5}, {&cc->devilCharacterHorns, 6},
                                                    {&cc->mariachiCharacterHat, 10}, {&cc->swagCharacterHat, 11},
                                                    {&cc->clownAccessories, 12},     {&cc->swimCharacterFloater, 13}};
  for (int k = 1; k <= 13; ++k) {
    CharacterSelection::characterSelected = k;
    e.frame();
    EXPECT_EQ(body->materialName, cc->normalMaterial[k - 1]) << k;
    for (auto& [obj, owner] : accessories) EXPECT_EQ((*obj)->activeSelf(), owner == k) << k << " " << (*obj)->name();
    cc->loosingCoins = true;
    e.frame();
    EXPECT_EQ(body->materialName, cc->damagedMaterial[k - 1]) << k;
    cc->loosingCoins = false;
    e.frame();
    EXPECT_EQ(body->materialName, cc->normalMaterial[k - 1]) << k;
  }
  for (int outside : {0, 14, -1}) {
    CharacterSelection::characterSelected = 6;
    e.frame();
    CharacterSelection::characterSelected = outside;
    cc->loosingCoins = true;
    e.frame();
    EXPECT_EQ(body->materialName, cc->normalMaterial[5]) << outside << ": material unchanged";
    for (auto& [obj, owner] : accessories) EXPECT_FALSE((*obj)->activeSelf()) << outside << " " << (*obj)->name();
    cc->loosingCoins = false;
  }
}

TEST(CharController, BrokenPiecesWearTheSelectedShell) {
  EggRun e;
  auto& piece = e.h.scene().createObject("Shard");
  auto& mr = piece.addComponent<MeshRenderer>();
  auto& sw = piece.addComponent<BrokenEggMatSwitch>();
  sw.brokenEggMaterials = e.cc->normalMaterial;
  e.h.scene().place(piece);
  for (int k : {3, 13, 1}) {
    CharacterSelection::characterSelected = k;
    e.frame();
    EXPECT_EQ(mr.materialName, e.cc->normalMaterial[k - 1]) << k;
  }
  for (int outside : {0, 14}) {
    CharacterSelection::characterSelected = outside;
    e.frame();
    EXPECT_EQ(mr.materialName, e.cc->normalMaterial[0]) << outside;
  }
}

TEST(CharController, TheShippedBrokenEggWearsTheSelectedCharactersShell) {
  for (int k : {2, 7, 13}) {
    SCOPED_TRACE(::testing::Message() << "character " << k);
    EggRun e;
    CharacterSelection::characterSelected = k;
    ASSERT_TRUE(e.cc->dieParticles);
    GameObject* broken = e.h.scene().instantiate(e.cc->dieParticles, e.cc->transform().position(),
                                                 quat{1.f, 0.f, 0.f, 0.f});
    ASSERT_NE(broken, nullptr);
    e.frame();
    std::vector<MeshRenderer*> renderers;
    broken->getComponentsInChildren(renderers);
    int pieces = 0;
    for (MeshRenderer* mr : renderers) {
      ++pieces;
      EXPECT_NE(mr->gameObject().getComponent<BrokenEggMatSwitch>(), nullptr) << mr->gameObject().path();
      EXPECT_EQ(mr->materialName, e.cc->normalMaterial[k - 1]) << mr->gameObject().path();
    }
    EXPECT_GE(pieces, 2);
  }
  CharacterSelection::characterSelected = 1;
}

TEST(CharController, TheDeathBurstIsTheSelectedEggsOwnShell) {
  EggRun e;
  ASSERT_TRUE(e.cc->dieParticles);
  for (int k : {1, 7, 13}) {
    CharacterSelection::characterSelected = k;
    GameObject* burst = e.h.scene().instantiate(e.cc->dieParticles, vec3(0.f, 50.f, 0.f), quat(1.f, 0.f, 0.f, 0.f));
    ASSERT_NE(burst, nullptr);
    e.frame();
    int pieces = 0;
    for (Transform* c : burst->transform().children())
      if (auto* mr = c->gameObject().getComponent<MeshRenderer>()) {
        ++pieces;
        EXPECT_EQ(mr->materialName, e.cc->normalMaterial[k - 1]) << c->gameObject().name() << ", egg " << k;
      }
    EXPECT_GE(pieces, 4) << "a burst of shell pieces";
  }
  CharacterSelection::characterSelected = 1;
}

nlohmann::json& eggController(nlohmann::json& scene) {
  for (auto& o : scene["objects"])
    if (o["name"] == "Egg")
      for (auto& c : o["components"])
        if (c["type"] == "CharController") return c;
  throw std::logic_error("no CharController on the Egg");
}

TEST(CharController, BadMaterialListsStopTheLoadNamingTheEntry) {
  registerGameComponents();
  std::ifstream in(builtInAssetFolder() + "/scenes/game.json");
  std::stringstream ss;
  ss << in.rdbuf();
  const auto shipped = nlohmann::json::parse(ss.str());
  struct Case {
    std::function<void(nlohmann::json&)> breakIt;
    const char* expected;
  } cases[] = {
      {[](auto& c) { c["normalMaterial"][4] = "NoSuchShell"; }, "normalMaterial[4]: unknown material 'NoSuchShell'"},
      {[](auto& c) { c["damagedMaterial"][12] = "Bruise"; }, "damagedMaterial[12]: unknown material 'Bruise'"},
      {[](auto& c) { c["damagedMaterial"].erase(0); }, "at least 13"},
  };
  for (auto& c : cases) {
    auto scene = shipped;
    c.breakIt(eggController(scene));
    Engine e;
    try {
      loadScene(e, parseSceneText(scene.dump(), "game.json"));
      ADD_FAILURE() << c.expected << ": loaded";
    } catch (const SceneError& err) {
      EXPECT_NE(std::string(err.what()).find(c.expected), std::string::npos) << err.what();
    }
  }
}

}  // namespace
}  // namespace egg
