// The shop's select and buy buttons on the real scene show what a press would do for the egg at
// the carousel's centre: greyed when nothing, "OWNED" on an owned egg's buy button, "SELECTED"
// on the selected egg's select button; a purchase turns them over at once.
#include "game/shop/shop_button_states.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "game/player/coin_counter.hpp"
#include "game/services/preference_keys.hpp"
#include "game/shop/character_selection.hpp"
#include "game/shop/scroll_rect_snap.hpp"
#include "platform/core/game_object.hpp"
#include "platform/store/preference_store.hpp"
#include "platform/ui/ui_pointer.hpp"
#include "platform/ui/ui_widgets.hpp"
#include "tests/support/game_harness.hpp"

namespace egg {
namespace {

using test::GameHarness;

constexpr const char* kCarousel = "Canvas/ShopPanel/CharacterSelectPanel/Carousel";
constexpr const char* kBuy = "Canvas/ShopPanel/CharacterSelectPanel/BuyButton";
constexpr const char* kSelect = "Canvas/ShopPanel/CharacterSelectPanel/SelectButton";
constexpr double kStep = 300;  // reference pixels between neighbouring characters

// Both fields take part in the defaulted equality, so a button with the right label but the wrong
// live or greyed state still fails the comparison.
struct Face {
  bool can;
  std::string text;
  bool operator==(const Face&) const = default;
};
// GoogleTest prints a failed comparison through this, for example "greyed BUY 1000" rather than
// raw bytes.
std::ostream& operator<<(std::ostream& os, const Face& f) { return os << (f.can ? "live " : "greyed ") << f.text; }

struct ShopButtons {
  GameHarness h;

  // Builds the player's past as saved preferences, starts the game on it, then opens the shop and
  // swipes until egg `centre` should be in the middle. Egg 1 is owned in each setup; `ownsTwo`
  // decides about egg 2.
  ShopButtons(int coins, bool ownsTwo, int selected, int centre) {
    {
      // The block ends the store handle's life before h.start(), so the values are written before
      // the game starts up.
      auto prefs = PreferenceStore::open(h.data.file("preferences.db"));
      prefs->setInt(prefkey::PlayerCurrentCoins, coins);
      prefs->setInt(prefkey::FirstPlayCharacter, 0);
      prefs->setInt(prefkey::hasCharacter(1), 1);
      prefs->setInt(prefkey::hasCharacter(2), ownsTwo ? 1 : 0);
      prefs->setInt(prefkey::CharacterSelect, selected);
    }
    h.options.clicks.push_back({0.1, "Canvas/ShopButton"});
    // The shop opens turned to the selected egg, so the swipe covers just the difference: selected
    // 1 and centre 2 give -(2 - 1) * 300 = -300 pixels. With both equal there is nothing to drag.
    if (centre != selected) h.options.drags.push_back({0.8, kCarousel, -(centre - selected) * kStep, 0.4});
    h.start();
    h.advance(2.5);
  }
  Face face(const char* path) {
    GameObject* b = h.scene().findByPath(path);
    const std::string label = h.scene().findByPath(std::string(path) + "/Label")->getComponent<Text>()->text;
    return {b->getComponent<Button>()->interactable, label};
  }
  bool priceCoinShown() { return h.scene().findByPath(std::string(kBuy) + "/CoinIcon")->activeSelf(); }
  // Asks the carousel about each number in turn and returns the first that matches. 0 means that
  // no egg is centred, which can't equal a row's `centre`.
  int centred() {
    auto& snap = h.one<ScrollRectSnap>();
    for (int n = 1; n <= CharacterSelection::kCharacters; ++n)
      if (snap.overCharacter(n)) return n;
    return 0;
  }
};

struct Case {
  const char* name;
  int coins;
  bool ownsTwo;
  int selected, centre;
  Face select, buy;
  bool priceCoin;
};

class ShopButtonFaces : public ::testing::TestWithParam<Case> {};

TEST_P(ShopButtonFaces, ShowWhatAPressWouldDo) {
  const Case& c = GetParam();
  ShopButtons s(c.coins, c.ownsTwo, c.selected, c.centre);
  // The faces describe the centred egg, so if the swipe landed elsewhere the checks below would be
  // about the wrong egg; stop here instead.
  ASSERT_EQ(s.centred(), c.centre);
  EXPECT_EQ(s.face(kSelect), c.select);
  EXPECT_EQ(s.face(kBuy), c.buy);
  EXPECT_EQ(s.priceCoinShown(), c.priceCoin);
  // A greyed button's press changes nothing.
  const int coins = CoinCounter::coinCount, selected = CharacterSelection::characterSelected;
  std::string why;
  // Live buttons are skipped because their press would rightly change the wallet or the selection.
  // The click itself must still succeed on a greyed button; it is the effect that has to be
  // missing.
  if (!c.buy.can) {
    ASSERT_TRUE(uiClickObject(s.h.scene(), kBuy, &why)) << why;
  }
  if (!c.select.can) {
    ASSERT_TRUE(uiClickObject(s.h.scene(), kSelect, &why)) << why;
  }
  EXPECT_EQ(CoinCounter::coinCount, coins);
  EXPECT_EQ(CharacterSelection::characterSelected, selected);
}

const Face kSelectLive{true, "SELECT"}, kSelectGrey{false, "SELECT"}, kSelectedGrey{false, "SELECTED"};
const Face kBuyLive{true, "BUY 1000"}, kBuyGrey{false, "BUY 1000"}, kOwnedGrey{false, "OWNED"};

// The 999 and 1000 rows sit on either side of the price, so they pin that having exactly the price
// is enough to buy.
INSTANTIATE_TEST_SUITE_P(
    Centred, ShopButtonFaces,
    ::testing::Values(Case{"SelectedFirstEgg", 5000, false, 1, 1, kSelectedGrey, kOwnedGrey, false},
                      Case{"LockedTooFewCoins", 999, false, 1, 2, kSelectGrey, kBuyGrey, true},
                      Case{"LockedAffordable", 1000, false, 1, 2, kSelectGrey, kBuyLive, true},
                      Case{"OwnedNotSelected", 5000, true, 1, 2, kSelectLive, kOwnedGrey, false},
                      Case{"OwnedAndSelected", 5000, true, 2, 2, kSelectedGrey, kOwnedGrey, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ShopButtonStates, APurchaseTurnsBothButtonsOver) {
  // 1000 coins are exactly the price of egg 2, which is centred but not yet owned.
  ShopButtons s(1000, false, 1, 2);
  ASSERT_EQ(s.face(kBuy), kBuyLive);
  std::string why;
  ASSERT_TRUE(uiClickObject(s.h.scene(), kBuy, &why)) << why;
  s.h.frames(2);
  EXPECT_EQ(s.face(kBuy), kOwnedGrey);
  // Buying also selects the egg, so the select button goes straight from a greyed "SELECT" to a
  // greyed "SELECTED" without a press of its own.
  EXPECT_EQ(s.face(kSelect), kSelectedGrey);
  EXPECT_FALSE(s.priceCoinShown());
}

}  // namespace
}  // namespace egg
