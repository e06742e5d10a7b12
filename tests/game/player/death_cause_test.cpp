// A run that ends must say how, and a fall must be seen coming: on the real scene, an egg left
// without taps sinks to the killing volume; the danger band darkens on the way and the cause
// names the fall and the piece it fell from.
#include <gtest/gtest.h>

#include <algorithm>

#include "game/flow/level_manager.hpp"
#include "game/player/danger_tint.hpp"
#include "game/player/death_cause.hpp"
#include "platform/core/log.hpp"
#include "platform/ui/ui_widgets.hpp"
#include "tests/support/game_harness.hpp"

namespace egg {
namespace {

TEST(DeathCauseOnTheTower, AnUntappedEggFallsAndTheFallIsNamedAndSeenComing) {
  test::GameHarness h;
  h.options.calls.push_back({0.5, "LevelManager", "GameStart"});
  h.start();
  h.advance(0.6);
  LevelManager& lm = h.one<LevelManager>();
  DeathCause& cause = h.one<DeathCause>();
  DangerTint& tint = h.one<DangerTint>();
  ASSERT_TRUE(lm.gamePlaying);
  EXPECT_FLOAT_EQ(tint.danger, 0.f) << "the egg starts far above the killing volume";
  EXPECT_TRUE(cause.cause.empty());
  float worst = 0.f;
  for (int f = 0; f < 60 * 30 && lm.gamePlaying; ++f) {
    h.frames(1);
    if (lm.gamePlaying) worst = std::max(worst, tint.danger);
  }
  ASSERT_FALSE(lm.gamePlaying) << "without taps the egg must fall within 30 s";
  EXPECT_GT(worst, 0.5f) << "the band showed the sinking before the end";
  EXPECT_EQ(cause.cause, "fall");
  EXPECT_EQ(cause.hazard, "KillZone");
  EXPECT_EQ(cause.piece.rfind("piece", 0), 0u) << "the piece the egg fell from: " << cause.piece;
  EXPECT_GE(cause.landings, 2);
  EXPECT_EQ(cause.causeText->text, "Fell off the tower");
  const auto& log = Log::instance().lines();
  EXPECT_NE(std::find(log.begin(), log.end(), "Run ended: fall (KillZone) on " + cause.piece), log.end());
  h.frames(1);
  EXPECT_FLOAT_EQ(tint.danger, 0.f) << "no warning once the run is over";
}

}  // namespace
}  // namespace egg
