#include "game/player/golde_egg_counter.hpp"

#include <charconv>
#include <string_view>

#include "game/services/preference_keys.hpp"
#include "platform/core/math.hpp"
#include "platform/engine/engine.hpp"
#include "platform/store/preference_store.hpp"
#include "platform/ui/ui_widgets.hpp"

namespace egg {

namespace {
void showCount(Text* label, int value) {
  if (label) label->showNumber(value);
}
}  // namespace

void GoldeEggCounter::reflect(Reflector& r) {
  r.field("goldenEggtext", goldenEggtext);
  r.field("goldenEggtextGameOver", goldenEggtextGameOver);
  r.field("canContinue", canContinue);

  r.method("RewardEgg", &GoldeEggCounter::RewardEgg);
  r.method("AddEggs", &GoldeEggCounter::AddEggs);
  r.method("BuyEggs", &GoldeEggCounter::BuyEggs);
  r.method("SpendEggs", &GoldeEggCounter::SpendEggs);
}

// The grant hangs on "FirstPlay" alone: a player who spent every egg keeps 0 at the next launch.
void GoldeEggCounter::onStart() {
  PreferenceStore& prefs = engine().prefs();
  eggCount = prefs.getInt(prefkey::PlayerGoldenEggs, 0);
  if (prefs.getInt(prefkey::FirstPlay, prefkey::kFirstPlayDefault) == 1) {
    prefs.setInt(prefkey::FirstPlay, 0);
    setBalance(2);
  }
}

void GoldeEggCounter::onFrame() {
  showCount(goldenEggtext.get(), eggCount);
  showCount(goldenEggtextGameOver.get(), eggCount);
  canContinue = eggCount > 0;
}

void GoldeEggCounter::setBalance(int eggs) {
  eggCount = eggs;
  engine().prefs().setInt(prefkey::PlayerGoldenEggs, eggCount);
}

// Held at the int limits, like the coins.
void GoldeEggCounter::RewardEgg() { setBalance(saturatingAdd(eggCount, 1)); }
void GoldeEggCounter::AddEggs() { setBalance(saturatingAdd(eggCount, 1)); }
void GoldeEggCounter::BuyEggs() { setBalance(saturatingAdd(eggCount, 10)); }
// Unchecked: the game-over menu only calls it while canContinue holds, and that flag lags a frame.
void GoldeEggCounter::SpendEggs() { setBalance(saturatingAdd(eggCount, -1)); }

}  // namespace egg
