// What the egg touches, on the real scene and the real physics: coins, big coins and bad coins,
// anything tagged "Enemy", the killing volume under the tower, and whether the tower's platforms
// catch an egg placed at the continue heights and carry one that jumps at each edge.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/flow/cam_shake.hpp"
#include "game/flow/level_manager.hpp"
#include "game/flow/tower_movement.hpp"
#include "game/player/bad_coin.hpp"
#include "game/player/big_coin.hpp"
#include "game/player/char_controller.hpp"
#include "game/player/coin.hpp"
#include "game/player/coin_counter.hpp"
#include "game/player/ui_coin_spawner.hpp"
#include "game/services/preference_keys.hpp"
#include "game/shop/character_selection.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/core/log.hpp"
#include "platform/core/scene.hpp"
#include "platform/engine/engine.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "platform/store/preference_store.hpp"
#include "tests/support/game_harness.hpp"
#include "tests/support/tap_injector.hpp"

namespace egg {
namespace {

using test::GameHarness;

constexpr double kFrame = 1.0 / 60.0;
constexpr float kKillTop = -12.5f;  // the killing volume's top, 14 under the egg's start

// The real game with a tap the test can give in any frame.
struct EggGame {
  GameHarness h;
  test::TapInjector taps;
  CharController* cc = nullptr;
  LevelManager* lm = nullptr;
  size_t logStart = 0;

  explicit EggGame(unsigned long long seed = 1) : h(kFrame, seed), taps(h.start().engine()) {
    h.frames(1);
    cc = &h.one<CharController>();
    lm = &h.one<LevelManager>();
    logStart = Log::instance().lines().size();
  }
  void play() {
    lm->GameReady();
    lm->GameStart();
  }
  void frame(bool tap = false) {
    if (tap) taps.tapNextFrame();
    h.frames(1);
  }
  vec3 eggAt() const { return cc->transform().position(); }
  int logged(const std::string& line) const {
    const auto& all = Log::instance().lines();
    int n = 0;
    for (size_t i = logStart; i < all.size(); ++i) n += all[i] == line;
    return n;
  }
  // Routines the game-over menu runs: one per GameOver it was told of (its game-over sequence).
  size_t menuRoutines() {
    auto menus = h.scene().findAllByTypeName("GameOverMenu");
    EXPECT_EQ(menus.size(), 1u);
    return menus.empty() ? 0 : h.engine().routines.runningOf(menus[0]);
  }
  // Puts the pickup on the egg and runs until the physics has reported the contact (a few frames
  // at most: a 60 Hz frame does not always hold a fixed step). False if it is still there.
  bool touch(GameObject& pickup) {
    ObjectRef p = &pickup;
    for (int i = 0; i < 4 && p; ++i) {
      p->transform().setPosition(eggAt());
      frame();
    }
    return !p;
  }
  template <class T>
  GameObject& firstOf() {
    auto all = h.scene().findAll<T>();
    EXPECT_FALSE(all.empty());
    return all.at(0)->gameObject();
  }
  // Objects copied from the template and still alive, near the point.
  int copiesNear(const std::string& templateName, vec3 at) {
    int n = 0;
    for (auto& o : h.scene().objects())
      if (o->alive() && o->templateName() == templateName && glm::distance(o->transform().position(), at) < 1.f) ++n;
    return n;
  }
  GameObject& enemyAtEgg(const char* name) {
    GameObject& g = h.scene().createObject(name);
    g.setTag("Enemy");
    g.transform().setPosition(eggAt());
    g.addComponent<BoxCollider>().isTrigger = true;
    h.scene().place(g);
    return g;
  }
};

bool anyActive(const std::vector<ObjectRef>& pool) {
  for (auto& o : pool)
    if (o && o->activeSelf()) return true;
  return false;
}

// Leaves the pieces their platforms and pickups only: the hazards they carry have ways of their
// own to be passed.
void takeAwayHazards(Scene& scene) {
  for (auto* piece : scene.findAll<TowerMovement>())
    for (Transform* c : piece->transform().children()) {
      GameObject& g = c->gameObject();
      const bool keep = g.name() == "Core" || g.name().rfind("Platform", 0) == 0 || g.getComponent<Coin>() ||
                        g.getComponent<BigCoin>() || g.getComponent<BadCoin>();
      if (!keep && g.activeSelf()) g.setActive(false);
    }
}

TEST(Pickups, CoinsPayAtOnceInOrOutOfPlayWithTheirEffectSoundAndFlyingCoins) {
  struct Case {
    bool big;
    bool playing;
    int worth;
    const char* effect;
  } cases[] = {{false, false, 1, "coinEffect"},
               {false, true, 1, "coinEffect"},
               {true, false, 10, "bigCoinEffect"},
               {true, true, 10, "bigCoinEffect"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.big ? "big coin" : "coin") + (c.playing ? " in play" : " outside play"));
    EggGame r;
    if (c.playing) r.play();
    CoinCounter::coinCount = 7;
    GameObject& pickup = c.big ? r.firstOf<BigCoin>() : r.firstOf<Coin>();
    ASSERT_TRUE(r.touch(pickup)) << "the egg did not take it";
    EXPECT_EQ(CoinCounter::coinCount, 7 + c.worth);
    EXPECT_EQ(r.h.engine().prefs().getInt(prefkey::PlayerCurrentCoins, -1), 7 + c.worth) << "stored in the same step";
    EXPECT_EQ(r.copiesNear(c.effect, r.eggAt()), 1);
    AudioSource* sound = c.big ? r.cc->bigCoinAudioSource.get() : r.cc->coinAudioSource.get();
    EXPECT_TRUE(sound->isPlaying());
    auto& spawner = r.h.one<UiCoinSpawner>();
    r.h.advance(0.1);
    EXPECT_TRUE(anyActive(c.big ? spawner.tenFakeCoins : spawner.fakeCoin)) << "coins fly to the wallet";
    EXPECT_TRUE(r.lm->gamePlaying == c.playing);
  }
}

// A good coin's effect twinkles: its glint swells, turns and is gone before the sparks are.
TEST(Pickups, GoodCoinEffectsTwinkleWithAGlintThatEnds) {
  for (bool big : {false, true}) {
    SCOPED_TRACE(big ? "big coin" : "coin");
    GameHarness h;
    h.start().frames(1);
    const TemplateRef effect = big ? h.scene().findAll<BigCoin>().at(0)->coinEffects
                                   : h.scene().findAll<Coin>().at(0)->coinEffects;
    GameObject* burst = h.scene().instantiate(effect, vec3(0.f, 40.f, 0.f), quat(1.f, 0.f, 0.f, 0.f));
    ASSERT_NE(burst, nullptr);
    Transform* glint = burst->transform().find("Glint");
    ASSERT_NE(glint, nullptr);
    float biggest = 0.f;
    for (int i = 0; i < 10; ++i) {
      h.frames(1);
      biggest = std::max(biggest, glint->localScale().x);
    }
    EXPECT_GT(biggest, 0.8f);
    h.frames(15);
    EXPECT_LT(glint->localScale().x, 0.01f) << "the glint must end";
  }
}

TEST(Pickups, BadCoinCostsByTheWalletRuleAndHurtsOnlyInPlay) {
  struct Case {
    int before;
    bool playing;
    int after;
  } cases[] = {{25, true, 15}, {21, true, 11}, {20, true, 0}, {5, true, 0}, {25, false, 15}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.before) + (c.playing ? " in play" : " outside play"));
    EggGame r;
    if (c.playing) r.play();
    CoinCounter::coinCount = c.before;
    auto& shake = r.h.one<CamShake>();
    ASSERT_TRUE(r.touch(r.firstOf<BadCoin>()));
    EXPECT_EQ(CoinCounter::coinCount, c.after);
    EXPECT_EQ(r.h.engine().prefs().getInt(prefkey::PlayerCurrentCoins, -1), c.after);
    EXPECT_EQ(r.copiesNear("badCoinEffect", r.eggAt()), 1);
    EXPECT_EQ(r.cc->loosingCoins, c.playing);
    EXPECT_EQ(r.cc->looseCoinAudioSource->isPlaying(), c.playing);
    if (c.playing) {
      EXPECT_FLOAT_EQ(shake.shakeAmount, 0.35f);
      EXPECT_GT(shake.shakeTimer, 0.25f);
      EXPECT_LE(shake.shakeTimer, 0.3f);
    } else {
      EXPECT_LE(shake.shakeTimer, 0.f);
    }
    EXPECT_EQ(r.lm->gamePlaying, c.playing) << "a bad coin never ends the run";
  }
}

// Two bad coins 0.3 s apart: the damaged look shows from the first for 0.5 s; the second one's
// end, at 0.8 s, changes nothing.
TEST(Pickups, DamagedLookFlashesHalfASecondFromTheFirstBadCoin) {
  EggGame r;
  CharacterSelection::characterSelected = 3;
  r.play();
  r.frame();
  auto* body = r.cc->characterModel->getComponent<MeshRenderer>();
  const std::string damaged = r.cc->damagedMaterial[2], normal = r.cc->normalMaterial[2];
  EXPECT_EQ(body->materialName, normal);

  auto bad = r.h.scene().findAll<BadCoin>();
  ASSERT_GE(bad.size(), 2u);
  ObjectRef second = &bad[1]->gameObject();
  ASSERT_TRUE(r.touch(bad[0]->gameObject()));
  const double hit = r.h.run->clock();
  double cleared = -1;
  bool secondTaken = false;
  while (r.h.run->clock() - hit < 1.2) {
    const double since = r.h.run->clock() - hit;
    if (since < 0.5 - 1e-6) {
      EXPECT_TRUE(r.cc->loosingCoins) << since;
      EXPECT_EQ(body->materialName, damaged) << since;
    } else if (cleared < 0 && !r.cc->loosingCoins) {
      cleared = since;
    }
    if (cleared >= 0) {
      EXPECT_FALSE(r.cc->loosingCoins) << since;
      if (since > cleared + kFrame / 2) {
        EXPECT_EQ(body->materialName, normal) << since;
      }
    }
    if (!secondTaken && since >= 0.3) {
      ASSERT_TRUE(r.touch(*second));
      secondTaken = true;
    } else {
      r.frame();
    }
  }
  EXPECT_NEAR(cleared, 0.5, kFrame + 1e-6);
}

TEST(Pickups, AnythingButTheEggLeavesThemSpinningOneTurnASecond) {
  EggGame r;
  CoinCounter::coinCount = 30;
  const TemplateRef shards = r.cc->dieParticles;  // loose pieces with bodies, no controller
  for (GameObject* g : {&r.firstOf<Coin>(), &r.firstOf<BigCoin>(), &r.firstOf<BadCoin>()}) {
    SCOPED_TRACE(g->templateName());
    ObjectRef p = g;
    r.h.scene().instantiate(shards, p->transform().position(), quat(1.f, 0.f, 0.f, 0.f));
    r.h.frames(3);
    ASSERT_TRUE(p) << "taken by something that is not the egg";
    EXPECT_EQ(CoinCounter::coinCount, 30);

    const quat q0 = p->transform().rotation();
    r.h.advance(0.25);
    const quat turn = glm::inverse(q0) * p->transform().rotation();
    EXPECT_NEAR(glm::degrees(glm::angle(turn)), 90.f, 1.f);
    EXPECT_NEAR(std::abs(glm::dot(glm::axis(turn), kUp)), 1.f, 1e-3f) << "about its own up axis";

    r.h.engine().time.timeScale = 0;
    const quat held = p->transform().rotation();
    r.h.advance(0.25);
    EXPECT_TRUE(approxEqual(p->transform().rotation(), held)) << "no spin while time stands still";
    r.h.engine().time.timeScale = 1;
  }
}

// The spin's shortcuts (its turn's sine and cosine kept from the last call, the parent's rotation
// read once) must give the very bits of the plain sum, or replays and saved runs drift apart.
struct SpinCase {
  const char* name;
  int depth;  // parents above the pickup
};

class PickupSpin : public ::testing::TestWithParam<SpinCase> {
protected:
  // Two copies of the same chain: one spun by pickup::spin, one by the plain sum.
  Transform& chain(int depth) {
    GameObject* parent = nullptr;
    for (int i = 0; i < depth; ++i) {
      GameObject& g = e.scene.createObject("P" + std::to_string(i), parent);
      g.transform().setLocalPosition({1.5f * float(i + 1), -0.25f, 0.75f});
      g.transform().setLocalRotation(angleAxis(37.f + 11.f * float(i), glm::normalize(vec3(0.3f, 1.f, -0.2f))));
      g.transform().setLocalScale({1.f, 1.25f + float(i), 0.8f});
      parent = &g;
    }
    Transform& t = e.scene.createObject("Coin", parent).transform();
    t.setLocalRotation(angleAxis(90.f, kRight) * angleAxis(20.f, kUp));
    return t;
  }
  Engine e;
};

bool sameBits(const quat& a, const quat& b) { return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w; }

TEST_P(PickupSpin, GivesTheBitsOfTheWorldRotationSum) {
  Transform& spun = chain(GetParam().depth);
  Transform& plain = chain(GetParam().depth);
  ASSERT_TRUE(sameBits(spun.localRotation(), plain.localRotation()));
  // Repeated steps, a changed rate, a changed step and back: each must be worked out afresh.
  const struct {
    float speed, dt;
  } steps[] = {{360.f, 1.f / 60.f}, {360.f, 1.f / 60.f}, {-180.f, 1.f / 60.f}, {360.f, 1.f / 30.f},
               {360.f, 1.f / 60.f}, {0.f, 1.f / 60.f},   {360.f, 0.f},         {720.f, 0.0123f}};
  for (int round = 0; round < 3; ++round)
    for (const auto& step : steps) {
      pickup::spin(spun, step.speed, step.dt);
      const quat q = plain.rotation();
      plain.setRotation(q * angleAxis(step.speed * step.dt, q * kUp));
      ASSERT_TRUE(sameBits(spun.localRotation(), plain.localRotation()))
          << "round " << round << ", " << step.speed << " deg/s for " << step.dt << " s";
    }
  // A parent that moves between steps is read again.
  if (Transform* parent = spun.parent()) {
    parent->rotate(kRight, 25.f);
    plain.parent()->rotate(kRight, 25.f);
    pickup::spin(spun, 360.f, 1.f / 60.f);
    const quat q = plain.rotation();
    plain.setRotation(q * angleAxis(360.f * (1.f / 60.f), q * kUp));
    EXPECT_TRUE(sameBits(spun.localRotation(), plain.localRotation()));
  }
}

INSTANTIATE_TEST_SUITE_P(Chains, PickupSpin,
                         ::testing::Values(SpinCase{"TopLevel", 0}, SpinCase{"OnAPiece", 1}, SpinCase{"TwoDeep", 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(EndOfRun, EnemyContactEndsTheRunOnceAndLeavesTheBrokenEgg) {
  EggGame r;
  r.play();
  r.h.advance(0.3);
  ASSERT_TRUE(r.lm->gamePlaying);
  r.cc->loosingCoins = true;
  // Two deadly things in the same physics step: the second finds the run already over.
  r.enemyAtEgg("SpikeA");
  r.enemyAtEgg("SpikeB");
  const vec3 at = r.eggAt();
  for (int i = 0; i < 3 && r.lm->gamePlaying; ++i) r.frame();

  EXPECT_FALSE(r.lm->gamePlaying);
  EXPECT_FALSE(r.cc->gameObject().activeSelf());
  EXPECT_TRUE(r.cc->rb->isKinematic);
  EXPECT_FALSE(r.cc->loosingCoins);
  EXPECT_EQ(r.logged("Enemy collision"), 1);
  EXPECT_EQ(r.menuRoutines(), 1u) << "GameOverMenu.GameOver once";
  EXPECT_EQ(r.copiesNear("brokenEgg", at), 1);
  EXPECT_FALSE(r.cc->runParticles->activeSelf());
  EXPECT_FALSE(r.cc->runAudioSource->isPlaying());
  // The menu's own shake stop comes first, the egg's shake after it.
  auto& shake = r.h.one<CamShake>();
  EXPECT_FLOAT_EQ(shake.shakeAmount, 0.35f);
  EXPECT_GT(shake.shakeTimer, 0.2f);

  r.h.advance(1.6);
  EXPECT_TRUE(r.lm->inGameOverScene) << "the game-over sequence is running";
  EXPECT_EQ(r.logged("Enemy collision"), 1);
}

TEST(EndOfRun, EnemyContactOutsidePlayDoesNothing) {
  EggGame r;
  const bool kinematic = r.cc->rb->isKinematic;
  r.enemyAtEgg("Spike");
  r.h.advance(0.5);
  EXPECT_TRUE(r.cc->gameObject().activeSelf());
  EXPECT_EQ(r.cc->rb->isKinematic, kinematic);
  EXPECT_EQ(r.logged("Enemy collision"), 0);
  EXPECT_EQ(r.menuRoutines(), 0u);
}

// No taps: the egg rides each arc off its end and drops until the killing volume ends the run (the
// hazards taken away, so nothing else ends it first); a continue then puts it back where the
// tower catches it.
TEST(EndOfRun, MissedPlatformsEndTheRunAtTheKillingVolumeAndAContinueLandsAgain) {
  EggGame r;
  takeAwayHazards(r.h.scene());
  r.play();
  double played = 0;
  while (r.lm->gamePlaying && played < 15) {
    r.frame();
    takeAwayHazards(r.h.scene());
    played += kFrame;
  }
  ASSERT_FALSE(r.lm->gamePlaying) << "still playing after 15 s without a tap";
  EXPECT_LT(played, 8.0);
  EXPECT_EQ(r.logged("Enemy collision"), 1);
  EXPECT_LT(r.eggAt().y, kKillTop + 1.5f) << "it ended at the volume";
  EXPECT_GT(r.eggAt().y, kKillTop - 2.f);

  r.h.advance(3);  // the game-over panel is up
  r.lm->Continue();
  r.h.advance(7);
  EXPECT_TRUE(r.cc->gameObject().activeSelf());
  EXPECT_FALSE(r.cc->rb->isKinematic);
  EXPECT_TRUE(r.cc->isGrounded);
  EXPECT_GT(r.eggAt().y, r.lm->playerStartPosition.y - 5.5f);
}

// Whatever height the pieces have sunk to, an egg placed at a continue height with the tower in
// its start orientation drops onto the arc over angle 0 at most one piece below.
TEST(TowerLayout, EggPlacedAtEachContinueHeightLandsOnAPlatform) {
  EggGame r;
  auto pieces = r.h.scene().findAll<TowerMovement>();
  std::vector<float> base;
  for (auto* p : pieces) base.push_back(p->transform().localPosition().y);
  const vec3 places[] = {r.lm->playerStartPosition, r.lm->playerContinuePosition02, r.lm->playerContinuePosition03,
                         r.lm->playerContinuePosition04, r.lm->playerContinuePosition05};
  for (float sunk : {0.f, 1.2f, 2.5f, 3.7f, 4.9f}) {
    for (const vec3& place : places) {
      SCOPED_TRACE("sunk " + std::to_string(sunk) + ", placed at " + std::to_string(place.y));
      // As a continue does it: the egg is away while the tower is set, then comes back physical.
      r.cc->gameObject().setActive(false);
      for (size_t i = 0; i < pieces.size(); ++i) {
        vec3 p = pieces[i]->transform().localPosition();
        p.y = base[i] - sunk;
        pieces[i]->transform().setLocalPosition(p);
      }
      r.frame();
      r.cc->gameObject().setActive(true);
      r.cc->transform().setLocalPosition(place);
      r.cc->rb->velocity = vec3(0.f);
      r.cc->rb->isKinematic = false;
      r.h.advance(1.0);  // a drop of a whole piece takes 0.75 s
      EXPECT_TRUE(r.cc->isGrounded);
      // Placed inside an arc's thickness it is lifted onto it; otherwise it drops onto the next.
      EXPECT_LT(r.eggAt().y, place.y + 0.9f);
      EXPECT_GT(r.eggAt().y, place.y - 5.3f) << "fell past the arc below";
    }
  }
}

// A player who jumps at the end of each arc climbs faster than the tower sinks, takes coins and
// big coins on the way and meets no bad coin: those lie where an egg that rode off an arc comes
// down. The platforms alone: hazards aside.
TEST(TowerLayout, JumpsAtEachEdgeKeepUpWithTheSinkingTower) {
  EggGame r;
  takeAwayHazards(r.h.scene());
  r.play();
  int badCoins = 0;
  bool flashing = false;
  const float startY = r.eggAt().y;
  for (int i = 0; i < 60 * 60 && r.lm->gamePlaying; ++i) {
    // The egg stays put while the tower turns its arcs under it from -x towards +x: look a few
    // degrees that way for the arc's end.
    const vec3 egg = r.eggAt();
    const float a = glm::radians(-4.f);
    RaycastHit hit;
    const bool ahead = r.h.engine().physics()->raycast(vec3(egg.x + 4.f * std::sin(a), egg.y, 4.f * std::cos(a)),
                                                       vec3(0.f, -1.f, 0.f), 1.f, hit);
    r.frame(r.cc->isGrounded && !ahead);
    takeAwayHazards(r.h.scene());  // new pieces come with theirs
    if (r.cc->loosingCoins && !flashing) ++badCoins;
    flashing = r.cc->loosingCoins;
  }
  EXPECT_TRUE(r.lm->gamePlaying);
  EXPECT_GT(r.eggAt().y, startY + 10.f) << "climbed over a minute of play";
  EXPECT_GT(CoinCounter::coinCount, 50);
  EXPECT_EQ(badCoins, 0);
}

}  // namespace
}  // namespace egg
