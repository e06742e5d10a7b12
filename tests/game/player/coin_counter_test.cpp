/*
 * Runs the coin and egg wallets inside a real engine on a small scene, backed by a preference
 * store in a temporary folder. A launch reopens the store, wires it to a new engine, loads the
 * scene and runs one frame. The tests then call wallet operations and compare three places: the
 * balance in memory, the stored value and the label texts. Balances are stored within the
 * operation itself, while labels and the continue flag catch up on the next frame. The coin
 * balance is a static field, so it outlives an engine and has to be reset between tests.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <climits>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "game/game_components.hpp"
#include "game/player/coin_counter.hpp"
#include "game/player/golde_egg_counter.hpp"
#include "game/services/preference_keys.hpp"
#include "platform/core/class_fields.hpp"
#include "platform/data/scene_loader.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/scene_loading.hpp"
#include "platform/store/preference_store.hpp"
#include "platform/ui/ui_widgets.hpp"
#include "tests/support/temp_folder.hpp"

namespace egg {
namespace {

namespace fs = std::filesystem;

// Both wallets sit on one object, and each writes its balance to two labels. The refs use object
// names, the same names that label() looks up.
const char* kWalletScene = R"({
  "objects": [
    { "name": "Wallets", "components": [
      { "type": "CoinCounter", "scorePanelCoins": { "ref": "ScoreCoins" },
        "gameOverPanelCoins": { "ref": "GameOverCoins" } },
      { "type": "GoldeEggCounter", "goldenEggtext": { "ref": "Eggs" },
        "goldenEggtextGameOver": { "ref": "GameOverEggs" } } ] },
    { "name": "ScoreCoins", "components": [ { "type": "Text" } ] },
    { "name": "GameOverCoins", "components": [ { "type": "Text" } ] },
    { "name": "Eggs", "components": [ { "type": "Text" } ] },
    { "name": "GameOverEggs", "components": [ { "type": "Text" } ] }
  ]
})";

// Each launch is a fresh engine and a freshly opened store on the same file, as after a restart.
class WalletTest : public ::testing::Test {
protected:
  // The scene names its components as strings, so the types are registered before any test loads
  // it.
  void SetUp() override {
    registerGameComponents();
    ClassFields::instance().resetAll();
    reopenStore();
  }
  void TearDown() override {
    engine_.reset();
    store_.reset();
    ClassFields::instance().resetAll();
  }

  // The engine goes first because it was wired to the store by reference. The explicit store reset
  // matters too: assignment alone would open the file a second time before the old store was
  // closed.
  void reopenStore() {
    engine_.reset();
    store_.reset();
    store_ = PreferenceStore::open(dir_ + "/prefs.db");
  }

  // Loads the scene and runs its first frame, so every start hook has run.
  void launch() {
    // The store must be wired before the scene loads, because the coin balance is read while the
    // scene is being created.
    reopenStore();
    engine_ = std::make_unique<Engine>();
    engine_->wirePrefs(*store_);
    loadScene(*engine_, parseSceneText(kWalletScene, "wallet.json"));
    frame();
  }
  void frame() { engine_->frame(1.0 / 60); }

  // Valid only once a scene is loaded; the reference belongs to the current engine, so fetch it
  // again after a launch.
  CoinCounter& coins() { return *engine_->scene.find<CoinCounter>(); }
  GoldeEggCounter& eggs() { return *engine_->scene.find<GoldeEggCounter>(); }
  std::string label(const char* object) { return engine_->scene.findByPath(object)->getComponent<Text>()->text; }
  // The unusual default tells a missing key apart from a stored 0.
  int stored(const char* key, int def = -999) { return store_->getInt(key, def); }

  egg::test::TempFolder folder_;
  // Declaration order counts: dir_ is initialised from folder_, and members are destroyed in
  // reverse, so the folder outlasts the store whose file lies in it.
  const std::string& dir_ = folder_.path();
  std::unique_ptr<PreferenceStore> store_;
  std::unique_ptr<Engine> engine_;
};

TEST_F(WalletTest, FirstLaunchGrantsTwoEggsAndNoCoins) {
  launch();
  EXPECT_EQ(CoinCounter::coinCount, 0);
  EXPECT_EQ(eggs().eggs(), 2);
  EXPECT_TRUE(eggs().canContinue);
  EXPECT_EQ(stored(prefkey::FirstPlay), 0);
  EXPECT_EQ(stored(prefkey::PlayerGoldenEggs), 2);
  // Starting with no coins writes nothing, so the key stays absent until an operation stores a
  // balance.
  EXPECT_FALSE(store_->hasKey(prefkey::PlayerCurrentCoins));
  EXPECT_EQ(label("ScoreCoins"), "0");
  EXPECT_EQ(label("GameOverCoins"), "0");
  EXPECT_EQ(label("Eggs"), "2");
  EXPECT_EQ(label("GameOverEggs"), "2");
}

// The grant depends on "FirstPlay" alone: whatever balance is stored at the next launch stays.
TEST_F(WalletTest, LaterLaunchesKeepTheStoredEggBalance) {
  for (int balance : {0, 1, 7}) {
    SCOPED_TRACE(balance);
    launch();
    // The launch above has already used up the first-play grant. This replaces its balance, and
    // the next launch must read it back from the reopened file; 0 must stay 0 and not become 2
    // again.
    store_->setInt(prefkey::PlayerGoldenEggs, balance);
    launch();
    EXPECT_EQ(eggs().eggs(), balance);
    EXPECT_EQ(eggs().canContinue, balance > 0);
    EXPECT_EQ(stored(prefkey::PlayerGoldenEggs), balance);
    EXPECT_EQ(stored(prefkey::FirstPlay), 0);
    EXPECT_EQ(label("Eggs"), std::to_string(balance));
  }
}

TEST_F(WalletTest, CoinBalanceIsLoadedByTheCreationHook) {
  store_->setInt(prefkey::PlayerCurrentCoins, 77);
  // Repeats the steps of launch() without its frame, so only creation hooks can have loaded the
  // 77.
  engine_ = std::make_unique<Engine>();
  engine_->wirePrefs(*store_);
  loadScene(*engine_, parseSceneText(kWalletScene, "wallet.json"));
  EXPECT_EQ(CoinCounter::coinCount, 77) << "must be there before any start hook or frame";
}

// One row: the method name given to callMethod, the balance before it and the balance expected
// after it.
struct BalanceCase {
  const char* op;
  int before;
  int after;
};

TEST_F(WalletTest, EveryCoinOperationStoresTheNewBalanceAtOnce) {
  // QuitCoins takes 10 only from balances above 20 and otherwise leaves 0: 21 gives 11, but 20
  // gives 0. Additions stop at INT_MAX, so INT_MAX - 3 plus 10 ends there.
  const BalanceCase cases[] = {
      {"AddCoins", 0, 1},
      {"AddCoins", -1, 0},
      {"AddTenCoins", 5, 15},
      {"AddCoinsTest", 3, 1003},
      {"QuitCoins", 0, 0},
      {"QuitCoins", 5, 0},
      {"QuitCoins", 10, 0},
      {"QuitCoins", 15, 0},
      {"QuitCoins", 20, 0},
      {"QuitCoins", 21, 11},
      {"QuitCoins", 35, 25},
      {"QuitCoins", -4, 0},
      {"ResetCoins", 42, 0},
      {"SpendCoins", 0, -1},
      {"SpendCoins", 12, 11},
      {"BuyCharacter", 1000, 0},
      {"BuyCharacter", 1500, 500},
      // A full wallet stays full; no floor but the int's own for a spend without a check.
      {"AddCoins", INT_MAX, INT_MAX},
      {"AddCoins", INT_MAX - 1, INT_MAX},
      {"AddTenCoins", INT_MAX - 3, INT_MAX},
      {"AddTenCoins", INT_MAX - 10, INT_MAX},
      {"AddCoinsTest", INT_MAX - 999, INT_MAX},
      {"AddCoinsTest", INT_MAX - 1000, INT_MAX},
      {"SpendCoins", INT_MIN, INT_MIN},
      {"SpendCoins", INT_MAX, INT_MAX - 1},
      {"QuitCoins", INT_MAX, INT_MAX - 10},
      {"QuitCoins", INT_MIN, 0},
      {"BuyCharacter", INT_MAX, INT_MAX - 1000},
  };
  launch();
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.op) + " from " + std::to_string(c.before));
    CoinCounter::coinCount = c.before;
    // No row expects this value, so the check below passes only if the operation wrote the store,
    // even where the balance itself does not change.
    store_->setInt(prefkey::PlayerCurrentCoins, -12345);
    ASSERT_TRUE(coins().callMethod(c.op));
    EXPECT_EQ(CoinCounter::coinCount, c.after);
    EXPECT_EQ(stored(prefkey::PlayerCurrentCoins), c.after);
    frame();
    EXPECT_EQ(label("ScoreCoins"), std::to_string(c.after));
    EXPECT_EQ(label("GameOverCoins"), std::to_string(c.after));
  }
}

// 999 is one short of the price of 1000. The stored 5 differs from it on purpose, so saving the
// unchanged balance would be noticed.
TEST_F(WalletTest, BuyCharacterBelowPriceChangesAndStoresNothing) {
  launch();
  CoinCounter::coinCount = 999;
  store_->setInt(prefkey::PlayerCurrentCoins, 5);
  coins().BuyCharacter();
  EXPECT_EQ(CoinCounter::coinCount, 999);
  EXPECT_EQ(stored(prefkey::PlayerCurrentCoins), 5);
}

TEST_F(WalletTest, EveryEggOperationStoresTheNewBalanceAtOnce) {
  const BalanceCase cases[] = {
      {"RewardEgg", 0, 1},
      {"AddEggs", 2, 3},
      {"BuyEggs", 1, 11},
      {"SpendEggs", 2, 1},
      {"SpendEggs", 0, -1},
      {"RewardEgg", INT_MAX, INT_MAX},
      {"AddEggs", INT_MAX, INT_MAX},
      {"AddEggs", INT_MAX - 1, INT_MAX},
      {"BuyEggs", INT_MAX - 4, INT_MAX},
      {"BuyEggs", INT_MAX - 10, INT_MAX},
      {"SpendEggs", INT_MIN, INT_MIN},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.op) + " from " + std::to_string(c.before));
    // The egg balance is seeded through the store, unlike the static coin count. FirstPlay at 0
    // keeps the launch from granting two eggs over it.
    store_->setInt(prefkey::FirstPlay, 0);
    store_->setInt(prefkey::PlayerGoldenEggs, c.before);
    launch();
    ASSERT_EQ(eggs().eggs(), c.before);
    ASSERT_TRUE(eggs().callMethod(c.op));
    EXPECT_EQ(eggs().eggs(), c.after);
    EXPECT_EQ(stored(prefkey::PlayerGoldenEggs), c.after);
    frame();
    EXPECT_EQ(label("Eggs"), std::to_string(c.after));
    EXPECT_EQ(label("GameOverEggs"), std::to_string(c.after));
    EXPECT_EQ(eggs().canContinue, c.after > 0);
  }
}

// The game-over menu reads the flag, which follows the balance at the wallet's next frame.
TEST_F(WalletTest, CanContinueFollowsTheLastEggOneFrameLate) {
  store_->setInt(prefkey::FirstPlay, 0);
  store_->setInt(prefkey::PlayerGoldenEggs, 1);
  launch();
  ASSERT_TRUE(eggs().canContinue);
  eggs().SpendEggs();
  // The balance is already 0 here, but the flag is recomputed only in the frame that follows.
  EXPECT_TRUE(eggs().canContinue);
  frame();
  EXPECT_FALSE(eggs().canContinue);
  eggs().RewardEgg();
  frame();
  EXPECT_TRUE(eggs().canContinue);
}

// No store is wired, yet the two starting eggs are still granted. Coins go 0, 10, 0 and eggs go 2,
// 1, all in memory.
TEST_F(WalletTest, WalletsWorkWithoutAStore) {
  engine_ = std::make_unique<Engine>();
  loadScene(*engine_, parseSceneText(kWalletScene, "wallet.json"));
  frame();
  EXPECT_EQ(eggs().eggs(), 2);
  coins().AddTenCoins();
  coins().QuitCoins();
  eggs().SpendEggs();
  frame();
  EXPECT_EQ(label("ScoreCoins"), "0");
  EXPECT_EQ(label("Eggs"), "1");
}

}  // namespace
}  // namespace egg
