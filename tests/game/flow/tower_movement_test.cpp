// The tower on the real scene data: the fresh tower, spawning by level, recycling, clearing.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "game/flow/level_manager.hpp"
#include "game/flow/spawn_ref_rotation.hpp"
#include "game/flow/tower_movement.hpp"
#include "tests/support/game_harness.hpp"

namespace egg {
namespace {

using test::GameHarness;

// Steps the real scene frame by frame and compares the manager's two counters with the pieces the
// scene really holds. towersAmount follows the pieces now standing, while totalTowersSpawned runs
// on with each recycling and decides the level. Several tests index the list returned here, so
// they rely on it being in order of creation, newest last. Tests reach a state either by letting
// play run from a GameStart call or by writing the public flags and positions directly.
std::vector<TowerMovement*> pieces(Scene& s) { return s.findAll<TowerMovement>(); }

// The tower on its own: without taps the egg would soon fall to the killing volume and end the
// run, so these runs take it out of play.
void withoutEgg(GameHarness& h) { h.scene().findByPath("Egg")->setActive(false); }

TEST(Tower, FreshTowerHasTwelveDifferentEntriesAtTheTwelvePositions) {
  GameHarness h;
  h.start().frames(1);
  auto& lm = h.one<LevelManager>();
  EXPECT_EQ(lm.towersAmount, 12);
  EXPECT_EQ(lm.totalTowersSpawned, 12);
  auto ps = pieces(h.scene());
  ASSERT_EQ(ps.size(), 12u);
  const vec3* want[12] = {&lm.TowerPiece01Pos, &lm.TowerPiece02Pos, &lm.TowerPiece03Pos, &lm.TowerPiece04Pos,
                          &lm.TowerPiece05Pos, &lm.TowerPiece06Pos, &lm.TowerPiece07Pos, &lm.TowerPiece08Pos,
                          &lm.TowerPiece09Pos, &lm.TowerPiece10Pos, &lm.TowerPiece11Pos, &lm.TowerPiece12Pos};
  // Pieces are built in order, so the k-th copy stands at the k-th position.
  for (int k = 0; k < 12; ++k) EXPECT_TRUE(approxEqual(ps[k]->transform().position(), *want[k])) << k;
  // Twelve distinct entries of the list: no template appears more often than the list holds it.
  std::map<std::string, int> inList, onTower;
  for (auto& t : lm.towerPiecesLevel01) ++inList[t.name];
  for (auto* p : ps) ++onTower[p->gameObject().templateName()];
  // A template that is not in the list at all fails too: inList[name] then creates a 0, and n is
  // at least 1.
  for (auto& [name, n] : onTower) EXPECT_LE(n, inList[name]) << name;
}

TEST(Tower, LevelFollowsTheCountOfPiecesSpawned) {
  struct Case {
    // From 24 on, each level lasts 12 pieces until level 5, which has no end. Below 24 the level
    // held before can matter: at 12 a 3 drops to 1, but at 23 a 4 stays 4.
    int total, before, level;
  } cases[] = {{0, 0, 1},  {12, 3, 1}, {13, 1, 1}, {23, 1, 1}, {23, 4, 4}, {24, 1, 2},  {35, 1, 2},
               {36, 1, 3}, {47, 1, 3}, {48, 1, 4}, {59, 1, 4}, {60, 1, 5}, {1000, 1, 5}};
  for (auto c : cases) EXPECT_EQ(LevelManager::levelFor(c.total, c.before), c.level) << c.total;
}

TEST(Tower, SpawnTowerAddsOnePieceOfTheCurrentLevelBeforeReturning) {
  GameHarness h;
  h.start().frames(2);
  auto& lm = h.one<LevelManager>();
  lm.playerInLevel = 3;
  const size_t before = pieces(h.scene()).size();
  lm.SpawnTower();
  EXPECT_EQ(lm.towersAmount, 13);
  auto ps = pieces(h.scene());
  // No frame has run since SpawnTower(), so the piece must already exist when the call returns.
  ASSERT_EQ(ps.size(), before + 1);
  TowerMovement* fresh = ps.back();
  EXPECT_TRUE(approxEqual(fresh->transform().position(), lm.transform().position()));
  bool fromLevel3 = std::any_of(lm.towerPiecesLevel03.begin(), lm.towerPiecesLevel03.end(),
                                [&](const TemplateRef& t) { return t.name == fresh->gameObject().templateName(); });
  EXPECT_TRUE(fromLevel3) << fresh->gameObject().templateName();

  // Just below, just above and far below the levels 1 to 5. The count must stand still as well, or
  // it would run ahead of the pieces.
  for (int outside : {0, 6, -1}) {
    lm.playerInLevel = outside;
    lm.SpawnTower();
    EXPECT_EQ(lm.towersAmount, 13) << outside;
    EXPECT_EQ(pieces(h.scene()).size(), before + 1) << outside;
  }
}

TEST(Tower, SingleEntryListAlwaysSpawnsThatEntry) {
  GameHarness h;
  h.start().frames(1);
  auto& lm = h.one<LevelManager>();
  // With a single entry left, the same template has to be allowed five times in a row.
  lm.towerPiecesLevel05.resize(1);
  lm.playerInLevel = 5;
  for (int i = 0; i < 5; ++i) lm.SpawnTower();
  auto ps = pieces(h.scene());
  for (size_t i = ps.size() - 5; i < ps.size(); ++i)
    EXPECT_EQ(ps[i]->gameObject().templateName(), lm.towerPiecesLevel05[0].name);
}

// 99.5 s of play, at 60 frames a second and at 20 (two or three fixed steps a frame).
class LongRun : public ::testing::TestWithParam<double> {};

TEST_P(LongRun, KeepsTwelvePiecesAndReachesLevelThree) {
  GameHarness h(GetParam());
  h.options.calls.push_back({0.5, "LevelManager", "GameStart"});
  h.start();
  withoutEgg(h);
  h.advance(100);
  auto& lm = h.one<LevelManager>();
  EXPECT_EQ(lm.towersAmount, 12);
  EXPECT_EQ(pieces(h.scene()).size(), 12u);
  // The first 12 and 25 recyclings. A total of 37 lies in the band 36 to 47, hence level 3 below.
  EXPECT_EQ(lm.totalTowersSpawned, 37);
  EXPECT_EQ(lm.playerInLevel, 3);
  // Steps at 2, 32, 62 and 92 s of play: 40 + 4.
  EXPECT_FLOAT_EQ(h.one<SpawnRefRotation>().rotationSpeed, 44.f);
}

// Both frame times must give exactly the same counts, so the tower's progress may not depend on
// frame length.
INSTANTIATE_TEST_SUITE_P(FrameTimes, LongRun, ::testing::Values(1.0 / 60.0, 0.05));

TEST(Tower, RotationSpeedStepsUpTwoSecondsIntoPlayThenEveryThirty) {
  GameHarness h;
  h.options.calls.push_back({0.5, "LevelManager", "GameStart"});
  h.start();
  withoutEgg(h);
  auto& rot = h.one<SpawnRefRotation>();
  // Play starts at 0.5 s, so the steps fall at 2.5, 32.5, 62.5 and 92.5 on the run clock. The
  // first two are sampled 0.1 s to either side.
  struct Mark {
    double at;
    float speed;
  } marks[] = {{2.4, 40}, {2.6, 41}, {32.4, 41}, {32.6, 42}, {62.6, 43}, {92.6, 44}};
  for (auto m : marks) {
    // Advancing by what is left on the run clock keeps rounding to whole frames from adding up
    // over the marks.
    h.advance(m.at - h.run->clock());
    EXPECT_FLOAT_EQ(rot.rotationSpeed, m.speed) << "at " << m.at;
  }
}

TEST(Tower, PiecesSinkOnlyWhilePlayed) {
  GameHarness h;
  h.start().frames(1);
  auto& lm = h.one<LevelManager>();
  withoutEgg(h);
  TowerMovement* p = pieces(h.scene())[5];
  const float y0 = p->transform().localPosition().y;
  h.advance(1);
  EXPECT_FLOAT_EQ(p->transform().localPosition().y, y0) << "no run: no motion";
  lm.GameStart();
  h.advance(2);
  // Two seconds at 1.3 units a second. The tolerance is one frame's travel at 60 frames a second,
  // plus a little for float rounding.
  EXPECT_NEAR(p->transform().localPosition().y, y0 - 2 * 1.3f, 1.3f / 60 + 1e-4);
  const float y1 = p->transform().localPosition().y;
  h.engine().time.timeScale = 0;
  h.advance(1);
  EXPECT_FLOAT_EQ(p->transform().localPosition().y, y1) << "paused: no motion";
}

TEST(Tower, PieceRecyclesAtMinusThirtyNotAbove) {
  GameHarness h;
  h.start().frames(1);
  auto& lm = h.one<LevelManager>();
  // A Ref reads false once its piece is destroyed, which the test asks about after the recycling.
  Ref<TowerMovement> low = pieces(h.scene())[0];
  low->thisPosition = -29.9f;
  h.frames(3);
  EXPECT_TRUE(low);
  EXPECT_EQ(lm.totalTowersSpawned, 12);
  // The limit itself counts as reached: -29.9 stays, -30.0 goes. No run was started, so recycling
  // does not wait for one.
  low->thisPosition = -30.0f;
  h.frames(3);
  EXPECT_FALSE(low) << "recycled";
  EXPECT_EQ(lm.totalTowersSpawned, 13);
  EXPECT_EQ(lm.towersAmount, 12);
  EXPECT_EQ(pieces(h.scene()).size(), 12u);
}

TEST(Tower, NoRecyclingWhileElevenOrFewerPiecesAreCounted) {
  GameHarness h;
  h.start().frames(1);
  auto& lm = h.one<LevelManager>();
  // Twelve pieces still stand; only the count is lowered. The piece at -31 is past the limit, so
  // the count alone holds it back.
  lm.towersAmount = 11;
  Ref<TowerMovement> low = pieces(h.scene())[0];
  low->thisPosition = -31.f;
  h.frames(5);
  EXPECT_TRUE(low);
  EXPECT_EQ(lm.totalTowersSpawned, 12);
}

// A reset-style clear on frames of 0.05 s: every piece counts itself off exactly once even
// though each frame holds several fixed steps.
TEST(Tower, ClearingAndRebuildingCountsEveryPieceOnce) {
  GameHarness h(0.05);
  h.options.calls.push_back({0.5, "LevelManager", "GameStart"});
  h.start();
  withoutEgg(h);
  h.advance(12);  // a few recyclings
  auto& lm = h.one<LevelManager>();
  // Without a recycling first, a total of 12 after the rebuild would not show that it had been set
  // back.
  ASSERT_GT(lm.totalTowersSpawned, 12);
  lm.gamePlaying = false;
  lm.resettingAll = true;
  h.frames(1);
  EXPECT_EQ(lm.towersAmount, 0);
  h.frames(1);
  EXPECT_TRUE(pieces(h.scene()).empty());
  // Lowered before the rebuild, because this flag is what makes pieces clear themselves away.
  lm.resettingAll = false;
  // The step at 2 s of play had raised it to 41, so the clear has put it back.
  EXPECT_FLOAT_EQ(h.one<SpawnRefRotation>().rotationSpeed, 40.f);
  lm.RespawnTowers();
  EXPECT_EQ(lm.towersAmount, 12);
  EXPECT_EQ(lm.totalTowersSpawned, 12);
  h.frames(3);
  EXPECT_EQ(pieces(h.scene()).size(), 12u);
}

TEST(Tower, ContinueTurnsTheTowerBackAndKeepsHeights) {
  GameHarness h;
  h.options.calls.push_back({0.5, "LevelManager", "GameStart"});
  h.start();
  withoutEgg(h);
  h.advance(5);
  auto& lm = h.one<LevelManager>();
  auto ps = pieces(h.scene());
  std::vector<float> heights;
  for (auto* p : ps) heights.push_back(p->transform().localPosition().y);
  lm.gamePlaying = false;
  lm.resetTowerRotation = true;
  h.frames(3);
  lm.resetTowerRotation = false;
  GameObject* rotator = h.scene().findWithTag("Rotator");
  for (size_t i = 0; i < ps.size(); ++i) {
    EXPECT_TRUE(approxEqual(ps[i]->transform().localRotation(), rotator->transform().localRotation()));
    EXPECT_FLOAT_EQ(ps[i]->transform().localPosition().y, heights[i]);
  }
  // The identity rotation, w first. As the pieces match the rotator, they are turned back as well.
  EXPECT_TRUE(approxEqual(rotator->transform().localRotation(), quat(1, 0, 0, 0)));
}

}  // namespace
}  // namespace egg
