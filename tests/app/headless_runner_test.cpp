// A tapper in place of the bot: the benchmarks time the game's frame on a replay of the bot's
// taps, which is only the bot's run if the replay plays it exactly.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "app/edge_bot.hpp"
#include "game/flow/level_manager.hpp"
#include "tests/support/game_harness.hpp"

namespace egg {
namespace {

using test::GameHarness;

constexpr double kSeconds = 25;

// The report without the log, whose lines name the run's own data folder.
nlohmann::json played(GameHarness& h) {
  nlohmann::json r = h.run->report();
  r.erase("log");
  return r;
}

struct BotRun {
  GameHarness h;
  explicit BotRun(HeadlessRun::Tapper tapper = nullptr) {
    h.options.bot = true;
    h.start();
    if (tapper) h.run->setTapper(std::move(tapper));
    h.advance(kSeconds);
  }
};

TEST(HeadlessRunTapper, ReplayingTheBotsRecordedTapsPlaysTheBotsOwnRun) {
  BotRun own;
  std::vector<char> taps;
  EdgeBot bot;
  BotRun recorded([&](Engine& e) {
    const bool tap = bot.wantsTap(e);
    taps.push_back(tap ? 1 : 0);
    return tap;
  });
  size_t next = 0;
  BotRun replayed([&](Engine&) { return next < taps.size() && taps[next++] != 0; });

  ASSERT_TRUE(own.h.one<LevelManager>().gamePlaying) << "the bot's run should still be in play";
  const nlohmann::json reference = played(own.h);
  EXPECT_EQ(played(recorded.h), reference) << "a bot asked through the tapper plays as the run's own";
  EXPECT_EQ(played(replayed.h), reference) << "the replay left the bot's run";
  EXPECT_EQ(next, taps.size()) << "one tap asked for each one recorded";
  EXPECT_GT(std::count(taps.begin(), taps.end(), 1), 5) << "a run the bot played taps";
}

TEST(HeadlessRunTapper, TakesTheBotsPlaceOnTheEggButNotOnTheMenu) {
  long asked = 0;
  BotRun still([&](Engine&) {
    ++asked;
    return false;
  });
  const LevelManager& lm = still.h.one<LevelManager>();
  EXPECT_GT(asked, 0);
  EXPECT_TRUE(lm.inGameOverScene) << "the menu bot pressed play, and an egg that never jumps falls";
}

}  // namespace
}  // namespace egg
