/*
 * Plays the real scene and prints what happens, with no expectations: one test lets a simple bot
 * run the tower, the other puts a coin on the egg. The bot wraps the engine's input phase; its
 * loop looks ahead, sets a tap flag and steps one frame, which uses the flag up. Both tests read
 * the result from the static CoinCounter::coinCount.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <cstdio>
#include "game/flow/level_manager.hpp"
#include "game/player/char_controller.hpp"
#include "game/player/coin_counter.hpp"
#include "game/flow/spawn_ref_rotation.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/core/scene.hpp"
#include "tests/support/game_harness.hpp"
namespace egg {
namespace {
TEST(PickupsDiag, Bot) {
  test::GameHarness h;
  h.options.calls.push_back({0.5, "LevelManager", "GameStart"});
  h.start();
  bool tapNext = false;
  auto scripted = h.engine().inputPhase;
  // The scripted inputs run first, so the bot's tap is added on top of them. Clearing the flag
  // makes each decision last one frame.
  h.engine().inputPhase = [&](Engine& e) { scripted(e); if (tapNext) e.input.pointerPressedThisFrame = true; tapNext = false; };
  h.frames(1);
  auto& cc = h.one<CharController>();
  auto& lm = h.one<LevelManager>();
  int taps = 0;
  // At most 7200 frames, 120 seconds at 60 a second. The first 60 run regardless, because
  // GameStart is only due at 0.5 seconds.
  for (int i = 0; i < 60 * 120 && (i < 60 || lm.gamePlaying); ++i) {
    const vec3 p = cc.transform().position();
    const float a = glm::radians(-4.f);
    RaycastHit hit;
    // Probes 4 units from the axis at -4 degrees, about x -0.28 and z 3.99, one unit down from the
    // egg's height. A miss while grounded means the platform is ending, so the bot taps.
    bool ahead = h.engine().physics->raycast(vec3(4.f * std::sin(a), p.y, 4.f * std::cos(a)), vec3(0, -1, 0), 1.0f, hit);
    if (cc.isGrounded && !ahead && lm.gamePlaying) { tapNext = true; ++taps; }
    h.frames(1);
    if (i % 120 == 0) std::printf("t=%.1f y=%.2f coins=%d taps=%d speed=%.0f\n", i / 60.0, p.y, CoinCounter::coinCount, taps, h.one<SpawnRefRotation>().rotationSpeed);
  }
  std::printf("end t=%.1f playing=%d coins=%d\n", h.run->clock(), lm.gamePlaying, CoinCounter::coinCount);
}
}  // namespace
}  // namespace egg
#include "game/player/coin.hpp"
namespace egg { namespace {
TEST(PickupsDiag, Count) {
  test::GameHarness h;
  h.start();
  h.frames(2);
  auto coins = h.scene().findAll<Coin>();
  std::printf("coins %zu\n", coins.size());
  auto& cc = h.one<CharController>();
  Coin* c = coins[0];
  std::printf("coin at %.2f %.2f %.2f active=%d\n", c->transform().position().x, c->transform().position().y, c->transform().position().z, c->gameObject().activeInHierarchy());
  std::printf("counter %d counters %zu\n", (int)(bool)c->counter, h.scene().findAll<CoinCounter>().size());
  // Moves the coin onto the egg, then gives physics a few frames to register the contact.
  c->transform().setPosition(cc.transform().position());
  h.frames(3);
  std::printf("count %d alive %d\n", CoinCounter::coinCount, (int)c->alive());
}
}}
