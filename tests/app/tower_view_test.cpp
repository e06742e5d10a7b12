// The bot's picture of the tower against the game itself: what it predicts for the next second
// must be what the real scene then does, or its plans are worth nothing. The game steps its
// physics at 50 Hz under 60 Hz frames, so a fast egg may be a step (0.3 units) apart.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/tower_view.hpp"
#include "game/player/char_controller.hpp"
#include "platform/core/game_object.hpp"
#include "platform/core/scene.hpp"
#include "tests/support/game_harness.hpp"
#include "tests/support/tap_injector.hpp"

namespace egg {
namespace {

struct Prediction {
  const char* name;
  double startAt;         // seconds into the run when the prediction is made
  std::vector<int> taps;  // frames from then
};

class TowerViewPrediction : public ::testing::TestWithParam<Prediction> {};

TEST_P(TowerViewPrediction, FollowsTheRealEgg) {
  test::GameHarness h;
  h.options.calls.push_back({0.5, "LevelManager", "GameStart"});
  h.start();
  test::TapInjector taps(h.engine());
  h.advance(0.5 + GetParam().startAt);
  TowerView view;
  ASSERT_TRUE(view.look(h.engine()));
  TowerView::Egg e = view.now();
  CharController& egg = h.one<CharController>();
  const auto& plan = GetParam().taps;
  float worst = 0.f;
  for (int f = 0; f < 60; ++f) {
    const bool tap = std::find(plan.begin(), plan.end(), f) != plan.end();
    view.step(e, tap);
    if (tap) taps.tapNextFrame();
    h.frames(1);
    if (!egg.isActiveAndEnabled()) break;
    worst = std::max(worst, std::fabs(e.y - egg.transform().position().y));
  }
  EXPECT_LT(worst, 0.4f) << "the predicted height drifted from the egg's";
}

INSTANTIATE_TEST_SUITE_P(Runs, TowerViewPrediction,
                         ::testing::Values(Prediction{"standing", 0.1, {}}, Prediction{"jumpAtTheEdge", 1.45, {2}},
                                           Prediction{"jumpAndDouble", 1.45, {2, 50}}, Prediction{"rideOff", 0.05, {}}),
                         [](const auto& info) { return std::string(info.param.name); });

// A view looked at again keeps nothing of its last picture: the same plan played on it and on
// a fresh view of the same moment comes out the same, frame by frame, to the end of a plan.
TEST(TowerViewLookAgain, PlaysLikeAFreshView) {
  test::GameHarness h;
  h.options.calls.push_back({0.5, "LevelManager", "GameStart"});
  h.start();
  h.advance(1.5);
  TowerView kept;
  auto play = [](const TowerView& v, std::vector<TowerView::Egg>& out) {
    TowerView::Egg e = v.now();
    out.clear();
    for (int f = 0; f < 170; ++f) {
      v.step(e, f == 2 || f == 40 || f == 100);
      out.push_back(e);
    }
  };
  std::vector<TowerView::Egg> before, again, fresh;
  ASSERT_TRUE(kept.look(h.engine()));
  play(kept, before);
  h.frames(45);  // the tower has turned and sunk: another picture
  ASSERT_TRUE(kept.look(h.engine()));
  play(kept, again);
  TowerView other;
  ASSERT_TRUE(other.look(h.engine()));
  play(other, fresh);
  ASSERT_EQ(again.size(), fresh.size());
  bool moved = false;
  for (size_t f = 0; f < fresh.size(); ++f) {
    SCOPED_TRACE("frame " + std::to_string(f));
    EXPECT_EQ(again[f].y, fresh[f].y);
    EXPECT_EQ(again[f].vy, fresh[f].vy);
    EXPECT_EQ(again[f].grounded, fresh[f].grounded);
    EXPECT_EQ(again[f].dead, fresh[f].dead);
    EXPECT_EQ(again[f].clearance, fresh[f].clearance);
    moved = moved || before[f].y != fresh[f].y;
  }
  EXPECT_TRUE(moved) << "the two moments must differ for the check to show anything";
}

}  // namespace
}  // namespace egg
