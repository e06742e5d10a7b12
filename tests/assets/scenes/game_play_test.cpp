// A whole game as a player plays it, through clicks on the real scene: play, the countdown, a
// run that ends, the game-over panel, a continue, another run, a reset, and play again.
#include <gtest/gtest.h>

#include <functional>

#include "game/flow/level_manager.hpp"
#include "game/flow/tower_movement.hpp"
#include "game/gameover/game_over_menu.hpp"
#include "game/player/char_controller.hpp"
#include "game/player/distance_counter.hpp"
#include "game/player/golde_egg_counter.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/ui/ui_pointer.hpp"
#include "tests/support/game_harness.hpp"

namespace egg {
namespace {

using test::GameHarness;

struct Player {
  GameHarness h;
  LevelManager* lm = nullptr;
  GameObject* egg = nullptr;

  Player() {
    h.start().frames(1);
    lm = &h.one<LevelManager>();
    egg = h.scene().findByPath("Egg");
  }
  double now() const { return h.run->clock(); }
  // Frames until the condition holds; the time it took, or a failure after `limit` seconds.
  double until(const std::function<bool()>& cond, double limit, const char* what) {
    const double start = now();
    while (!cond()) {
      if (now() - start > limit) {
        ADD_FAILURE() << "no " << what << " within " << limit << " s";
        return -1;
      }
      h.frames(1);
    }
    return now() - start;
  }
  void click(const std::string& path) {
    std::string why;
    EXPECT_TRUE(uiClickObject(h.engine().scene, path, &why)) << path << ": " << why;
  }
  bool inMenu() const { return !lm->gamePlaying && !lm->inGameOverScene; }
};

TEST(WholeRun, PlayDieContinueDieResetAndPlayAgain) {
  Player p;
  LevelManager& lm = *p.lm;
  auto eggs = [&] { return p.h.one<GoldeEggCounter>().eggs(); };
  ASSERT_TRUE(p.inMenu());
  ASSERT_EQ(eggs(), 2) << "first play grants two golden eggs";

  // Play: the countdown of 3, 2, 1 and go at half-second steps starts the run.
  p.h.advance(0.5);
  p.click("Canvas/PlayButton");
  const double countdown = p.until([&] { return lm.gamePlaying; }, 4.0, "run start");
  EXPECT_NEAR(countdown, 1.5, 0.05) << "3, 2, 1 and go, half a second apart";
  p.h.frames(1);
  EXPECT_FALSE(lm.playButton->activeSelf());

  // No taps: the egg misses its platforms and the run ends.
  const double run1 = p.until([&] { return !lm.gamePlaying; }, 30.0, "end of the first run");
  EXPECT_GT(run1, 0.5);
  EXPECT_FALSE(p.egg->activeSelf()) << "the dead egg is hidden";
  const double sinceDeath0 = p.now();
  const int spawnedAtDeath = lm.totalTowersSpawned;
  const int levelAtDeath = lm.playerInLevel;
  const float distanceAtDeath = lm.distanceCount->distance;
  EXPECT_GT(distanceAtDeath, 0.f);
  const float deathHeight = lm.playerLastPosition.y;

  // The game-over state 1.5 s after the death, the panel with its timer at 2 s.
  EXPECT_NEAR(p.until([&] { return lm.inGameOverScene; }, 3.0, "game-over state"), 1.5, 0.05);
  GameOverMenu& menu = p.h.one<GameOverMenu>();
  p.until([&] { return menu.continueTimeLeft() < 10.f; }, 2.0, "continue timer");
  EXPECT_NEAR(p.now() - sinceDeath0, 2.0, 0.1);

  // Continue: one golden egg, the tower kept, the egg placed by the height it died at.
  p.h.advance(1.0);
  p.click("Canvas/GameOverPanel/ContinueButton");
  p.h.frames(2);
  EXPECT_EQ(eggs(), 1);
  const double flow = p.until([&] { return p.inMenu(); }, 8.0, "menu after the continue");
  EXPECT_GT(flow, 3.5);
  p.h.advance(0.6);  // the flow's last step gives the play button its hits back
  EXPECT_EQ(lm.totalTowersSpawned, spawnedAtDeath) << "a continue keeps the tower";
  EXPECT_EQ(lm.playerInLevel, levelAtDeath);
  EXPECT_FLOAT_EQ(lm.distanceCount->distance, distanceAtDeath);
  EXPECT_TRUE(p.egg->activeSelf());
  EXPECT_FALSE(p.egg->getComponent<Rigidbody>()->isKinematic);
  // Placed by the continue rule, then it drops onto the platform below it (the tower turned back
  // to its start has one under the egg in every piece) instead of into the killing volume.
  const float placed = deathHeight <= lm.playerStartPosition.y ? lm.playerStartPosition.y : 1e9f;
  EXPECT_LE(p.egg->transform().localPosition().y, placed + 0.01f);
  EXPECT_TRUE(p.egg->getComponent<CharController>()->isGrounded) << "the continued egg stands on the tower";
  EXPECT_GT(p.egg->transform().localPosition().y, -10.f);

  // The second run, and its end.
  p.click("Canvas/PlayButton");
  p.until([&] { return lm.gamePlaying; }, 4.0, "second run start");
  p.until([&] { return !lm.gamePlaying; }, 30.0, "end of the second run");
  p.until([&] { return lm.inGameOverScene; }, 3.0, "second game-over state");
  p.h.advance(1.0);

  // Reset: no egg spent, a fresh tower at level 1, distance 0.
  p.click("Canvas/GameOverPanel/ResetButton");
  p.until([&] { return p.inMenu(); }, 9.0, "menu after the reset");
  p.h.advance(0.6);
  EXPECT_EQ(eggs(), 1);
  EXPECT_EQ(lm.totalTowersSpawned, 12);
  EXPECT_EQ(lm.playerInLevel, 1);
  EXPECT_EQ(lm.towersAmount, 12);
  EXPECT_EQ(p.h.scene().findAll<TowerMovement>().size(), 12u);
  EXPECT_FLOAT_EQ(lm.distanceCount->distance, 0.f);
  EXPECT_TRUE(approxEqual(p.egg->transform().localPosition(), lm.playerStartPosition) ||
              p.egg->transform().localPosition().y < lm.playerStartPosition.y)
      << "the egg starts again from its start position";

  // And play again.
  p.click("Canvas/PlayButton");
  p.until([&] { return lm.gamePlaying; }, 4.0, "third run start");
}

}  // namespace
}  // namespace egg
