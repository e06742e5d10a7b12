// The bot on the menu: it presses play through the hit test a second after the menu can take the
// press, never while a panel covers it, and leaves the game-over panel's choice to the player.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/menu_bot.hpp"
#include "game/flow/level_manager.hpp"
#include "game/gameover/pause_menu.hpp"
#include "platform/ui/ui_pointer.hpp"
#include "tests/support/game_harness.hpp"

namespace egg {
namespace {

using test::GameHarness;

struct BotGame {
  GameHarness h;
  LevelManager* lm = nullptr;
  PauseMenu* pm = nullptr;
  BotGame() {
    h.options.bot = true;
    h.start().frames(1);
    lm = &h.one<LevelManager>();
    pm = &h.one<PauseMenu>();
  }
  bool countingDown() const { return pm->number3->activeSelf() || pm->number2->activeSelf(); }
  double until(const std::function<bool()>& cond, double limit) {
    const double start = h.run->clock();
    while (!cond() && h.run->clock() - start < limit) h.frames(1);
    return h.run->clock() - start;
  }
};

TEST(MenuBot, PressesPlayASecondAfterTheMenuShowsAndTheRunStarts) {
  BotGame g;
  const double pressedAfter = g.until([&] { return g.countingDown(); }, 3.0);
  EXPECT_NEAR(pressedAfter, MenuBot::kLookSeconds, 0.05);
  EXPECT_TRUE(g.lm->runUnderway());
  const double goAfter = g.until([&] { return g.lm->gamePlaying; }, 3.0);
  EXPECT_NEAR(goAfter, 1.5, 0.05) << "the countdown a press on play starts";
}

TEST(MenuBot, WaitsWhileAPanelCoversThePlayButton) {
  BotGame g;
  std::string why;
  ASSERT_TRUE(uiClickObject(g.h.scene(), "Canvas/ShopButton", &why)) << why;
  g.h.advance(3.0);
  EXPECT_TRUE(g.lm->shopping);
  EXPECT_FALSE(g.lm->runUnderway()) << "the shop covers the menu: nothing to press";
  ASSERT_TRUE(uiClickObject(g.h.scene(), "Canvas/ShopPanel/CloseButton", &why)) << why;
  const double pressedAfter = g.until([&] { return g.countingDown(); }, 5.0);
  EXPECT_GT(pressedAfter, MenuBot::kLookSeconds) << "a second after the play button is back";
  EXPECT_LT(pressedAfter, MenuBot::kLookSeconds + 1.0);
}

TEST(MenuBot, LeavesTheGameOverChoiceAndPlaysAgainOnceTheMenuIsBack) {
  BotGame g;
  // The bot often outlives five minutes now: allow it three times that to die.
  ASSERT_LT(g.until([&] { return g.lm->inGameOverScene; }, 900.0), 900.0) << "the bot's run never ended";
  g.h.advance(20.0);
  EXPECT_TRUE(g.lm->inGameOverScene) << "the bot chose on the game-over panel";
  std::string why;
  ASSERT_TRUE(uiClickObject(g.h.scene(), "Canvas/GameOverPanel/ResetButton", &why)) << why;
  ASSERT_LT(g.until([&] { return !g.lm->inGameOverScene; }, 10.0), 10.0);
  EXPECT_LT(g.until([&] { return g.lm->gamePlaying; }, 5.0), 5.0) << "no second run from the menu";
}

}  // namespace
}  // namespace egg
