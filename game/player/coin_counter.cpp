#include "game/player/coin_counter.hpp"

#include <charconv>
#include <string_view>

#include "game/services/preference_keys.hpp"
#include "platform/core/math.hpp"
#include "platform/engine/engine.hpp"
#include "platform/store/preference_store.hpp"
#include "platform/ui/ui_widgets.hpp"

namespace egg {

int CoinCounter::coinCount = 0;

namespace {
void showCount(Text* label, int value) {
  if (label) label->showNumber(value);
}
}  // namespace

void CoinCounter::reflect(Reflector& r) {
  r.field("scorePanelCoins", scorePanelCoins);
  r.field("gameOverPanelCoins", gameOverPanelCoins);

  r.method("AddCoins", &CoinCounter::AddCoins);
  r.method("AddTenCoins", &CoinCounter::AddTenCoins);
  r.method("AddCoinsTest", &CoinCounter::AddCoinsTest);
  r.method("QuitCoins", &CoinCounter::QuitCoins);
  r.method("ResetCoins", &CoinCounter::ResetCoins);
  r.method("SpendCoins", &CoinCounter::SpendCoins);
  r.method("BuyCharacter", &CoinCounter::BuyCharacter);
}

// A creation hook, so the balance is there before any start hook of the scene reads it.
void CoinCounter::onCreate() { coinCount = engine().prefs().getInt(prefkey::PlayerCurrentCoins, 0); }

void CoinCounter::onFrame() {
  showCount(scorePanelCoins.get(), coinCount);
  showCount(gameOverPanelCoins.get(), coinCount);
}

void CoinCounter::setBalance(int coins) {
  coinCount = coins;
  engine().prefs().setInt(prefkey::PlayerCurrentCoins, coinCount);
}

// Balances hold at the int limits: one more coin must not turn a full wallet negative.
void CoinCounter::AddCoins() { setBalance(saturatingAdd(coinCount, 1)); }
void CoinCounter::AddTenCoins() { setBalance(saturatingAdd(coinCount, 10)); }
void CoinCounter::AddCoinsTest() { setBalance(saturatingAdd(coinCount, 1000)); }

// Two steps on purpose: a balance of 20 or less is wiped, not just cut by ten.
void CoinCounter::QuitCoins() {
  if (coinCount >= 10) setBalance(coinCount - 10);
  if (coinCount <= 10) setBalance(0);
}

void CoinCounter::ResetCoins() { setBalance(0); }
// No floor: a negative balance is shown and stored with its sign.
void CoinCounter::SpendCoins() { setBalance(saturatingAdd(coinCount, -1)); }

void CoinCounter::BuyCharacter() {
  if (coinCount >= 1000) setBalance(coinCount - 1000);
}

}  // namespace egg
