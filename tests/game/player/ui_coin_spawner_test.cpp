// Flying coins on the shipped scene (one, ten, the pool's turns, paused time, the sound switch)
// and effect objects that remove themselves after their time, when their particles are done or
// once no camera sees them.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "game/flow/level_manager.hpp"
#include "game/game_components.hpp"
#include "game/player/coin_to_ui.hpp"
#include "game/player/ui_coin_spawner.hpp"
#include "platform/data/blueprint.hpp"
#include "platform/data/scene_loader.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/scene_loading.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/particle_system.hpp"
#include "platform/render/render_world.hpp"
#include "tests/support/game_harness.hpp"

namespace egg {
namespace {

using test::GameHarness;

// Steps real game frames and checks when flying coins and effect objects come and go. FlyingCoins
// calls the spawner, advances the harness and reads back position, rotation and the active flag; a
// coin counts as home once it is switched off at its startPos. The effect tests instantiate a
// template through templateOf and watch an ObjectRef, which turns false when the object is gone.
// EffectObjects drives its own Engine and RenderWorld with a small written-out scene instead of
// the harness.
TemplateRef templateOf(const Scene& s, const std::string& name) { return {s.data()->templates.at(name), name}; }

class FlyingCoins : public ::testing::Test {
protected:
  static constexpr double kDt = 1.0 / 60;
  void SetUp() override {
    h.start().frames(2);
    spawner = &h.one<UiCoinSpawner>();
  }
  static CoinToUi& flight(GameObject* coin) { return *coin->getComponent<CoinToUi>(); }
  static bool idle(GameObject* coin) {
    return !coin->activeSelf() && approxEqual(coin->transform().position(), flight(coin).startPos);
  }
  // Frames until the coin lands (is switched off), at most `limit`.
  int flyHome(GameObject* coin, int limit = 300) {
    // Steps first and looks afterwards, so a coin landing in the next frame gives 1. The default
    // limit is 300 / 60 = 5 s of game; -1 means no landing, hence the callers' checks for a result
    // above 0.
    for (int i = 1; i <= limit; ++i) {
      h.frames(1);
      if (!coin->activeSelf()) return i;
    }
    return -1;
  }

  GameHarness h{kDt};
  UiCoinSpawner* spawner = nullptr;
};

TEST_F(FlyingCoins, OneCoinSpinsToTheWalletRingsAndGoesBackIdle) {
  ASSERT_GE(spawner->fakeCoin.size(), 6u);
  for (auto& c : spawner->fakeCoin) EXPECT_TRUE(idle(c.get())) << c->name();
  for (auto& c : spawner->tenFakeCoins) EXPECT_TRUE(idle(c.get())) << c->name();

  GameObject* coin = spawner->fakeCoin[0].get();
  CoinToUi& fly = flight(coin);
  // The scene's target is on the follow camera's screen, in its upper half.
  auto ndc = h.one<LevelManager>().followCamera->getComponent<Camera>()->worldToNdc(fly.endPos);
  ASSERT_TRUE(ndc.has_value());
  EXPECT_LT(std::fabs(ndc->x), 1.f);
  EXPECT_GT(ndc->y, 0.3f);
  EXPECT_LT(ndc->y, 1.f);

  spawner->SpawnFakeCoin();
  EXPECT_TRUE(coin->activeSelf());
  const float distance = glm::length(fly.endPos - fly.startPos);
  const float step = CoinToUi::flightSpeed() * static_cast<float>(kDt);
  // One step per frame, rounded up for the last partial step. The 1e-4 absorbs float noise: a
  // quotient of 30.00005 gives 30, where a plain ceil would give 31, while 30.4 still gives 31.
  const int expected = static_cast<int>(std::ceil(distance / step - 1e-4f));
  int frames = 0;
  while (coin->activeSelf() && frames < 300) {
    const vec3 before = coin->transform().position();
    const quat turned = coin->transform().rotation();
    h.frames(1);
    ++frames;
    // Landing puts the coin back at startPos, so its distance to the target jumps up again and the
    // checks below would fail on that frame.
    if (!coin->activeSelf()) break;
    EXPECT_NEAR(glm::length(fly.endPos - before) - glm::length(fly.endPos - coin->transform().position()), step, 1e-3f);
    EXPECT_FALSE(approxEqual(coin->transform().rotation(), turned)) << "spins";
  }
  EXPECT_EQ(frames, expected);
  EXPECT_TRUE(idle(coin));
  EXPECT_TRUE(fly.chestAudioSource->isPlaying()) << "the chest rings on arrival";
}

TEST_F(FlyingCoins, SingleCoinsTakeTurnsAndACoinAlreadyFlyingKeepsFlying) {
  std::vector<GameObject*> sent;
  for (int i = 0; i < 6; ++i) {
    // SpawnFakeCoin sends the coin at the front of the list and brings another one forward, so the
    // front must be noted before the call.
    sent.push_back(spawner->fakeCoin[0].get());
    spawner->SpawnFakeCoin();
    h.frames(1);
  }
  EXPECT_EQ(std::set<GameObject*>(sent.begin(), sent.end()).size(), 6u) << "six coins, six objects";
  for (GameObject* c : sent) EXPECT_TRUE(c->activeSelf());

  // The seventh goes back to the first, which is still on its way: it just keeps flying.
  EXPECT_EQ(spawner->fakeCoin[0].get(), sent[0]);
  const vec3 midFlight = sent[0]->transform().position();
  ASSERT_FALSE(approxEqual(midFlight, flight(sent[0]).startPos));
  spawner->SpawnFakeCoin();
  // No frame ran since midFlight was read, so a difference could only come from the call itself,
  // such as a restart from startPos.
  EXPECT_TRUE(approxEqual(sent[0]->transform().position(), midFlight));
  h.advance(2.0);
  for (GameObject* c : sent) EXPECT_TRUE(idle(c)) << c->name();
}

TEST_F(FlyingCoins, BigCoinSendsTheTenCoinsFiftyMillisecondsApart) {
  std::vector<double> leftAt(10, -1);
  const double t0 = h.run->clock();
  spawner->SpawnTenFakeCoin();
  // Keeps the time at which each coin is first seen active; a recorded time is no longer negative,
  // so the second big coin cannot overwrite it.
  auto note = [&] {
    for (size_t i = 0; i < 10; ++i)
      if (leftAt[i] < 0 && spawner->tenFakeCoins[i]->activeSelf()) leftAt[i] = h.run->clock() - t0;
  };
  note();
  EXPECT_EQ(leftAt[0], 0.0) << "the first coin leaves inside the call";
  bool secondSent = false;
  vec3 firstMidFlight{0.f};
  // Nine waits of at most 0.05 + 1/60 s add up to 0.6 s, which is long enough for the tenth coin
  // to leave.
  while (h.run->clock() - t0 < 0.6) {
    h.frames(1);
    note();
    // A second big coin while the first ten are leaving activates the same ten again.
    if (!secondSent && h.run->clock() - t0 > 0.2) {
      firstMidFlight = spawner->tenFakeCoins[0]->transform().position();
      // This call overlaps the waits of the first one, with some of the ten still to leave. It
      // activates coin 0 again at once, and that coin must not jump.
      spawner->SpawnTenFakeCoin();
      secondSent = true;
      EXPECT_TRUE(approxEqual(spawner->tenFakeCoins[0]->transform().position(), firstMidFlight));
    }
  }
  // Each wait ends in the first frame at or past its 0.05 s.
  for (size_t i = 1; i < 10; ++i) {
    EXPECT_GE(leftAt[i] - leftAt[i - 1], 0.05 - 1e-6) << i;
    // Departures are sampled once per frame. 0.05 s is three frames at 60 a second, and rounding
    // in the clock may make it four.
    EXPECT_LE(leftAt[i] - leftAt[i - 1], 0.05 + kDt + 1e-6) << i;
  }
  h.advance(2.0);
  for (auto& c : spawner->tenFakeCoins) EXPECT_TRUE(idle(c.get())) << c->name();
}

TEST_F(FlyingCoins, PausedCoinsHangWhileTheSpawnerStillFollowsTheEgg) {
  Transform& egg = spawner->player->transform();
  EXPECT_TRUE(approxEqual(spawner->transform().position(), egg.position()));
  h.engine().time.timeScale = 0;
  GameObject* coin = spawner->fakeCoin[0].get();
  spawner->SpawnFakeCoin();
  const quat rot = coin->transform().rotation();
  egg.setPosition(egg.position() + vec3(0, 2.9f, 0));
  for (int i = 1; i <= 6; ++i) {
    h.frames(1);
    const float left = glm::length(egg.position() - spawner->transform().position());
    // The gap runs 2.4, 1.9, 1.4, 0.9, 0.4 and then 0: the sixth step covers just the remaining
    // 0.4 and does not overshoot. The step is per frame, not per scaled second, so it continues at
    // timeScale 0.
    EXPECT_NEAR(left, std::max(0.f, 2.9f - 0.5f * i), 1e-4f) << "half a unit per frame, frame " << i;
  }
  EXPECT_TRUE(approxEqual(spawner->transform().position(), egg.position())) << "placed exactly on the egg";
  EXPECT_TRUE(coin->activeSelf());
  EXPECT_TRUE(approxEqual(coin->transform().position(), flight(coin).startPos));
  EXPECT_TRUE(approxEqual(coin->transform().rotation(), rot));
  h.engine().time.timeScale = 1;
  EXPECT_GT(flyHome(coin), 0);
}

TEST_F(FlyingCoins, ChestFollowsTheSoundEffectsSwitch) {
  GameObject* coin = spawner->fakeCoin[0].get();
  AudioSource& chest = *flight(coin).chestAudioSource;
  LevelManager::sfxActive = false;
  spawner->SpawnFakeCoin();
  h.frames(1);
  EXPECT_FLOAT_EQ(chest.volume(), 0.f);
  ASSERT_GT(flyHome(coin), 0);
  EXPECT_TRUE(chest.isPlaying()) << "still started while muted";
  LevelManager::sfxActive = true;
  spawner->SpawnFakeCoin();
  h.frames(1);
  EXPECT_FLOAT_EQ(chest.volume(), 1.f);
}

// The shipped effect templates, seen by the follow camera at the egg.
TEST(GameEffects, ShippedEffectsRemoveThemselvesWhenDone) {
  GameHarness h;
  h.start().frames(2);
  auto& lm = h.one<LevelManager>();
  lm.GameReady();
  h.frames(1);
  // Effects are placed at the egg because one out of the camera's view could vanish for being
  // unseen rather than for being done.
  const vec3 at = lm.player->transform().position();
  // Both times are seconds since the instantiate call. The window for brokenEgg pins its removal
  // to within 0.2 s; the other effects need only outlast 0.2 s and be gone by 1.5 s.
  struct Case {
    const char* name;
    double aliveAt, goneBy;
  } cases[] = {{"coinEffect", 0.2, 1.5},
               {"bigCoinEffect", 0.2, 1.5},
               {"badCoinEffect", 0.2, 1.5},
               {"explosionEffect", 0.2, 1.5},
               {"brokenEgg", 2.4, 2.6}};
  for (auto c : cases) {
    SCOPED_TRACE(c.name);
    ObjectRef fx = h.scene().instantiate(templateOf(h.scene(), c.name), at, quat(1, 0, 0, 0));
    ASSERT_TRUE(fx);
    const double t0 = h.run->clock();
    h.advance(c.aliveAt);
    EXPECT_TRUE(fx);
    // The rest is worked out from the clock, so an overrun of the first advance does not delay
    // this check: 1.5 - 0.2 leaves 1.3 s.
    h.advance(c.goneBy - (h.run->clock() - t0));
    EXPECT_FALSE(fx);
  }
}

// A fixed camera looking +z at the origin and three effect templates.
class EffectObjects : public ::testing::Test {
protected:
  void SetUp() override {
    registerGameComponents();
    e.renderPhase = [this](Engine&) { world.afterLateFrame(); };
    loadScene(e, parseSceneText(R"({
      "templates": {
        "looping": { "name": "Looping", "components": [
          { "type": "ParticleSystem", "loop": true, "emissionRate": 30, "worldSpace": false, "startSpeed": 0.5 },
          { "type": "DestroyFinishedParticles" } ] },
        "neverStarted": { "name": "NeverStarted", "components": [
          { "type": "ParticleSystem", "playOnAwake": false },
          { "type": "DestroyFinishedParticles" } ] },
        "timed": { "name": "Timed", "components": [ { "type": "DestroyAfterSeconds", "lifetime": 1 } ] }
      },
      "objects": [ { "name": "Camera", "position": [0, 0, -10], "components": [ { "type": "Camera" } ] } ]
    })",
                                "effects.json"));
  }
  ObjectRef spawn(const char* name, const vec3& at = vec3(0.f)) {
    return e.scene.instantiate(templateOf(e.scene, name), at, quat(1, 0, 0, 0));
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) e.frame(1.0 / 60);
  }
  Engine e;
  // Declared after the engine because it is built from e.scene; members are destroyed in reverse
  // order, so it also goes before that scene.
  RenderWorld world{e.scene};
};

TEST_F(EffectObjects, NeverStartedParticlesGoInTheirFirstFrame) {
  ObjectRef fx = spawn("neverStarted");
  ASSERT_TRUE(fx);
  // With playOnAwake off the system is not playing, and the cleanup takes that as finished instead
  // of waiting for a first play.
  frames(1);
  EXPECT_FALSE(fx);
}

TEST_F(EffectObjects, UnseenEffectGoesAtOnceEvenWhilePlaying) {
  ObjectRef fx = spawn("looping");
  // Half a second, about 15 particles at 30 per second. The system loops and cannot finish by
  // itself, so the later removal is due to the view alone.
  frames(30);
  ASSERT_TRUE(fx) << "seen and playing";
  ParticleSystem* ps = fx->getComponent<ParticleSystem>();
  EXPECT_TRUE(ps->isPlaying());
  // worldSpace is false, so particles already emitted move along with the object and none stay in
  // view.
  fx->transform().setPosition(vec3(0, 0, -40));  // behind the camera
  frames(1);
  EXPECT_FALSE(fx);
}

TEST_F(EffectObjects, TimedEffectGoesAfterItsLifetimeOfScaledTime) {
  ObjectRef fx = spawn("timed");
  frames(57);  // 0.95 s
  EXPECT_TRUE(fx);
  e.time.timeScale = 0;
  // If paused frames counted, these 60 would bring the age to 1.95 s, well past the lifetime of 1
  // s.
  frames(60);
  EXPECT_TRUE(fx) << "paused time does not count";
  e.time.timeScale = 1;
  frames(6);  // 1.05 s of scaled time
  EXPECT_FALSE(fx);
}

}  // namespace
}  // namespace egg
