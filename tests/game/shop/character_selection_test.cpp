// The character shop on the real scene: the roster's first start and stored state, buying and
// selecting through the shop's buttons, the endless carousel under scripted drags, and the three
// menu panels opening and closing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "game/flow/level_manager.hpp"
#include "game/player/char_controller.hpp"
#include "game/player/coin_counter.hpp"
#include "game/services/preference_keys.hpp"
#include "game/shop/burst_rotate_ui.hpp"
#include "game/shop/character_selection.hpp"
#include "game/shop/scroll_rect_snap.hpp"
#include "game/shop/ui_character_scale.hpp"
#include "platform/anim/animator.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "platform/store/preference_store.hpp"
#include "platform/ui/ui_layout.hpp"
#include "platform/ui/ui_pointer.hpp"
#include "platform/ui/ui_widgets.hpp"
#include "tests/support/game_harness.hpp"

namespace egg {
namespace {

using test::GameHarness;

// Seeds the preference store, launches the game scene, and plays the shop through clicks and drags
// queued at set clock times or through direct calls on its components. The tests then advance the
// clock to just before or after each event and compare coins, stored flags, tints, panel positions
// and animator states. The selected character and the coin count are statics, read or set
// directly, while the stored preferences are what carries a purchase into the next launch. Queued
// input goes in before the start, and the component pointers are usable only after it.
constexpr const char* kShopButton = "Canvas/ShopButton";
constexpr const char* kCarousel = "Canvas/ShopPanel/CharacterSelectPanel/Carousel";
constexpr const char* kBuy = "Canvas/ShopPanel/CharacterSelectPanel/BuyButton";
constexpr const char* kSelect = "Canvas/ShopPanel/CharacterSelectPanel/SelectButton";
// A drag of -n * kStep moves the row on by n characters: -1200 takes it from character 1 to
// character 5.
constexpr double kStep = 300;  // reference pixels between neighbouring characters on screen

// Harness plus shortcuts to the three shop components. The pointers are null until start() and
// belong to the launch that start() made.
struct ShopScene {
  GameHarness h;
  ScrollRectSnap* snap = nullptr;
  CharacterSelection* roster = nullptr;
  LevelManager* lm = nullptr;

  // Stored values go in before the launch, as a previous session would have left them.
  explicit ShopScene(std::vector<std::pair<std::string, int>> stored = {}) {
    {
      // The inner block lets go of the store before start() launches the game on the same data
      // folder.
      auto prefs = PreferenceStore::open(h.data.path() + "/preferences.db");
      for (auto& [key, value] : stored) prefs->setInt(key, value);
    }
  }
  // Can be called again after the run is reset: the pointers are looked up anew in the new scene,
  // and the data folder with its preferences is kept.
  ShopScene& start() {
    h.start().frames(1);
    snap = &h.one<ScrollRectSnap>();
    roster = &h.one<CharacterSelection>();
    lm = &h.one<LevelManager>();
    return *this;
  }
  // Negative dx drags leftwards, towards higher character numbers; `at` and `seconds` are start
  // time and duration on the run's clock.
  void drag(double at, double dx, double seconds = 0.4) { h.options.drags.push_back({at, kCarousel, dx, seconds}); }
  void click(double at, const char* path) { h.options.clicks.push_back({at, path}); }
  // The default of -1 keeps a missing key apart from a stored 0.
  int stored(const std::string& key, int def = -1) { return h.engine().prefs().getInt(key, def); }
  ::testing::AssertionResult clickNow(const char* path) {
    std::string why;
    if (uiClickObject(h.engine().scene, path, &why)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << why;
  }
  // Number of the one character over the centre, 0 if there is none and -1 if there are several.
  // With 4 and 5 both over it, n becomes 4, then -1, and a third would leave it at -1.
  int centred() const {
    int n = 0;
    for (int k = 1; k <= 13; ++k)
      if (snap->overCharacter(k)) n = n ? -1 : k;
    return n;
  }
  GameObject* button(int k) { return h.scene().findByPath(std::string(kCarousel) + "/Row/Button" + std::to_string(k)); }
  // Measured on the laid-out rectangles, so it is the distance seen on screen, where neighbours
  // are 300 apart and not the 600 of their anchored positions.
  float screenOffset(int k) { return uiRect(*button(k)).centre.x - uiRect(snap->center->gameObject()).centre.x; }
  // Counts only live objects, so a celebration that has already been destroyed does not add to the
  // number.
  size_t celebrations() {
    size_t n = 0;
    for (auto& o : h.scene().objects())
      if (o->alive() && o->templateName() == "shopCelebration") ++n;
    return n;
  }
  // `own` takes the renderer on the object itself, as accessories need; otherwise it is looked for
  // among the children, as for the characters. Without a renderer the result is -1 in every
  // channel, which equals neither tint and so fails the comparison.
  vec4 tintOf(GameObject* obj, bool own) {
    auto* mr = own ? obj->getComponent<MeshRenderer>() : obj->getComponentInChildren<MeshRenderer>(true);
    return mr ? mr->drawnMaterial().color() : vec4(-1.f);
  }
};

// White is the tint of an owned character, black that of a locked one.
const vec4 kWhite{1, 1, 1, 1}, kBlack{0, 0, 0, 1};

TEST(CharacterRoster, FirstLaunchOwnsAndSelectsCharacterOneAndShowsTheRestLocked) {
  ShopScene s;
  s.start();
  EXPECT_EQ(CharacterSelection::characterSelected, 1);
  // The stored 0 marks the first launch as done; tests that seed an earlier session store the same
  // value.
  EXPECT_EQ(s.stored(prefkey::FirstPlayCharacter), 0);
  EXPECT_EQ(s.stored(prefkey::hasCharacter(1)), 1);
  EXPECT_EQ(s.stored(prefkey::CharacterSelect), 1);
  s.h.frames(1);
  auto& r = *s.roster;
  EXPECT_TRUE(r.ownCharacter01);
  EXPECT_EQ(s.tintOf(r.menuCharacter01.get(), false), kWhite) << "character 01 is never tinted";
  for (int n = 2; n <= 13; ++n) {
    EXPECT_FALSE(r.ownCharacter(n)) << n;
    EXPECT_EQ(CharacterSelection::hasChar(n), 0) << n;
    // Character 1 has no lock panel, so the list starts at character 2: panel 0 belongs to 2 and
    // panel 11 to 13.
    EXPECT_TRUE(r.unlockPanels[n - 2]->activeSelf()) << n;
    EXPECT_EQ(s.tintOf(r.menuCharacter(n).get(), false), kBlack) << n;
    // Null for a character that wears no accessory.
    if (ObjectRef* acc = r.accessoryOf(n)) {
      EXPECT_EQ(s.tintOf(acc->get(), true), kBlack) << n;
    }
  }
  // Tints go on each renderer's own copy: the shared menu material stays white.
  auto* mr = r.menuCharacter02->getComponentInChildren<MeshRenderer>(true);
  EXPECT_EQ(mr->sharedMaterial()->color(), kWhite);
}

// The list sets a tint only where what is drawn differs: one changed from elsewhere (or a
// renamed material) is put right in the next frame, and a purchase shows at once.
TEST(CharacterRoster, ATintChangedElsewhereIsPutBackInTheNextFrame) {
  ShopScene s({{prefkey::PlayerCurrentCoins, 5000}});
  s.start();
  s.h.frames(1);
  auto& r = *s.roster;
  auto* body = r.menuCharacter03->getComponentInChildren<MeshRenderer>(true);
  ASSERT_NE(body, nullptr);
  ASSERT_EQ(s.tintOf(r.menuCharacter03.get(), false), kBlack);
  body->material().setColor(Material::kMainColor, vec4(0.5f, 0.25f, 1.f, 1.f));
  s.h.frames(1);
  EXPECT_EQ(s.tintOf(r.menuCharacter03.get(), false), kBlack);

  ObjectRef* hat = r.accessoryOf(4);
  ASSERT_NE(hat, nullptr);
  auto* hatRenderer = hat->get()->getComponent<MeshRenderer>();
  // White is a valid tint, only not for a locked character: the check has to go by ownership, not
  // by whether the colour is a known one.
  hatRenderer->material().setColor(Material::kMainColor, kWhite);
  s.h.frames(1);
  EXPECT_EQ(s.tintOf(hat->get(), true), kBlack) << "an accessory as well";

  r.UnlockCharacter(3);
  // Makes sure the purchase went through, so that a wrong tint below cannot be blamed on a refused
  // one.
  ASSERT_EQ(CharacterSelection::hasChar(3), 1);
  s.h.frames(1);
  EXPECT_EQ(s.tintOf(r.menuCharacter03.get(), false), kWhite);
  EXPECT_EQ(s.tintOf(r.menuCharacter04.get(), false), kBlack) << "the others stay as they were";
}

TEST(CharacterRoster, StoredStateLoadsAndAStoredTwoIsLockedAndNotForSale) {
  // FirstPlayCharacter at 0 keeps the launch from setting up a new roster over these values. The
  // coins are ample, so the refusal further down is due to the flag of 2 and not to the price.
  ShopScene s({{prefkey::FirstPlayCharacter, 0},
               {prefkey::CharacterSelect, 7},
               {prefkey::hasCharacter(1), 1},
               {prefkey::hasCharacter(7), 1},
               {prefkey::hasCharacter(3), 2},
               {prefkey::PlayerCurrentCoins, 5000}});
  s.start();
  s.h.frames(1);
  auto& r = *s.roster;
  EXPECT_EQ(CharacterSelection::characterSelected, 7);
  EXPECT_TRUE(r.ownCharacter07);
  // Panel index is the character number less 2: 5 is character 7, and 1 below is character 3.
  EXPECT_FALSE(r.unlockPanels[5]->activeSelf());
  EXPECT_EQ(s.tintOf(r.menuCharacter07.get(), false), kWhite);
  EXPECT_FALSE(r.ownCharacter03) << "only 1 counts as owned";
  EXPECT_TRUE(r.unlockPanels[1]->activeSelf());
  r.UnlockCharacter03();
  EXPECT_EQ(CoinCounter::coinCount, 5000) << "a flag that is not 0 refuses the purchase";
  EXPECT_EQ(s.celebrations(), 0u);
  r.SelectCharacter03();
  EXPECT_EQ(CharacterSelection::characterSelected, 7) << "a locked character cannot be selected";
}

// The whole purchase as a player makes it: open the shop, drag four characters on, buy.
TEST(CharacterShop, BuyingTheCentredCharacterTakesItsPriceStoresItAndDressesTheNextRun) {
  struct Case {
    int coins;
    bool buys;
  };
  // The price is 1000, so the two cases are exactly enough and one coin short.
  for (const Case c : {Case{1000, true}, Case{999, false}}) {
    SCOPED_TRACE(c.coins);
    ShopScene s({{prefkey::PlayerCurrentCoins, c.coins}});
    s.click(0.1, kShopButton);
    s.drag(0.8, -4 * kStep);
    s.click(3.0, kBuy);
    s.start();
    // The drag ends at 1.2 s and the purchase click comes at 3.0 s: 2.9 s shows the settled row
    // before the purchase, and the 0.2 s further on passes the click.
    s.h.advance(2.9);
    ASSERT_TRUE(s.lm->shopping);
    EXPECT_EQ(s.centred(), 5);
    EXPECT_FLOAT_EQ(s.screenOffset(5), 0.f) << "the row settles exactly on the button";
    s.h.advance(0.2);
    EXPECT_EQ(CoinCounter::coinCount, c.buys ? 0 : c.coins);
    EXPECT_EQ(s.stored(prefkey::PlayerCurrentCoins), c.buys ? 0 : c.coins);
    EXPECT_EQ(s.stored(prefkey::hasCharacter(5), 0), c.buys ? 1 : 0);
    EXPECT_EQ(s.stored(prefkey::CharacterSelect), c.buys ? 5 : 1);
    EXPECT_EQ(CharacterSelection::characterSelected, c.buys ? 5 : 1);
    EXPECT_EQ(s.celebrations(), c.buys ? 1u : 0u);
    EXPECT_EQ(s.roster->celebrationAudioSource->isPlaying(), c.buys);
    EXPECT_EQ(s.roster->unlockPanels[3]->activeSelf(), !c.buys);
    // The antenna is character 5's accessory, so it changes tint together with the purchase.
    EXPECT_EQ(s.tintOf(s.roster->robotCharacterAntenna.get(), true), c.buys ? kWhite : kBlack);
    if (!c.buys) continue;

    // Buying again takes nothing and celebrates nothing.
    CoinCounter::coinCount = 1000;
    ASSERT_TRUE(s.clickNow(kBuy));
    EXPECT_EQ(CoinCounter::coinCount, 1000);
    EXPECT_EQ(s.celebrations(), 1u);

    // The next launch finds the purchase and wears it in the run.
    s.h.run.reset();
    s.h.options.clicks.clear();
    s.h.options.drags.clear();
    s.start();
    EXPECT_EQ(CharacterSelection::characterSelected, 5);
    ASSERT_TRUE(s.clickNow("Canvas/PlayButton"));
    s.h.advance(2.5);
    ASSERT_TRUE(s.lm->gamePlaying);
    auto& egg = s.h.one<CharController>();
    // The material list counts from 0, so index 4 is character 5.
    EXPECT_EQ(egg.characterModel->getComponent<MeshRenderer>()->materialName, egg.normalMaterial[4]);
    EXPECT_TRUE(egg.robotCharacterAntenna->activeSelf());
    EXPECT_FALSE(egg.alienCharacterAntenna->activeSelf());
  }
}

TEST(CharacterShop, SelectPicksOnlyAnOwnedCentredCharacter) {
  ShopScene s({{prefkey::PlayerCurrentCoins, 2000}});
  s.click(0.1, kShopButton);
  s.drag(0.6, -kStep);  // character 2, locked
  s.click(2.0, kSelect);
  s.click(2.1, kBuy);  // bought: selected too
  s.drag(2.3, kStep);  // back to character 1
  s.click(4.0, kSelect);
  s.start();
  // The checks fall between the scripted clicks: 2.05 s is after the select at 2.0 and before the
  // purchase at 2.1, and 0.1 s more is past the purchase. The last 2 s cover the drag back and the
  // select at 4.0.
  s.h.advance(2.05);
  EXPECT_EQ(s.centred(), 2);
  EXPECT_EQ(CharacterSelection::characterSelected, 1) << "selecting a locked character does nothing";
  s.h.advance(0.1);
  EXPECT_EQ(CharacterSelection::characterSelected, 2);
  s.h.advance(2.0);
  EXPECT_EQ(s.centred(), 1);
  EXPECT_EQ(CharacterSelection::characterSelected, 1);
  EXPECT_EQ(s.stored(prefkey::CharacterSelect), 1);
  // 2000 less the one price of 1000; selecting costs nothing.
  EXPECT_EQ(CoinCounter::coinCount, 1000);
}

TEST(CharacterShop, CelebrationSoundFollowsTheEffectsSwitch) {
  ShopScene s({{prefkey::PlayerCurrentCoins, 1000}});
  s.start();
  // Set after the launch and given a frame before the purchase, so the sound starts with the
  // switch already off.
  LevelManager::sfxActive = false;
  s.h.frames(1);
  s.roster->UnlockCharacter02();
  EXPECT_TRUE(s.roster->celebrationAudioSource->isPlaying()) << "muted sounds are still started";
  EXPECT_EQ(s.roster->celebrationAudioSource->volume(), 0.f);
  EXPECT_EQ(s.celebrations(), 1u);
}

// Forty drags of one to five characters, each way at random, far enough to go round the row
// several times in both directions: every one settles exactly on a button, the one the drag
// distance predicts, and grown by the centre zone.
TEST(Carousel, WrapsEndlesslyBothWaysAndAlwaysSettlesOnAButton) {
  ShopScene s;
  // The fixed seed repeats the walk from run to run. The standard fixes the generator's numbers
  // but not how the distributions use them, so another library may walk differently; the
  // assertions on `highest` and `lowest` check that the walk is still long enough.
  std::mt19937 rng(20240611);
  // The jitter stays below half a step (150), so the nearest button is still the intended one: two
  // steps with +90 give -510, which is 1.7 steps and settles on 2.
  std::uniform_int_distribution<int> steps(1, 5), jitter(-90, 90);
  std::bernoulli_distribution mostly(0.8);
  std::vector<int> moved;  // characters the row moved on by, leftwards positive
  int walk = 0, lowest = 0, highest = 0;
  s.click(0.1, kShopButton);
  double t = 0.8;
  std::vector<double> settledAt;
  for (int i = 0; i < 40; ++i) {
    // Four in five of the first twenty drags go left, and four in five of the last twenty go
    // right.
    const bool left = (i < 20) == mostly(rng);
    const int n = steps(rng) * (left ? 1 : -1);
    s.drag(t, -(n * kStep) + jitter(rng), 0.3);
    moved.push_back(n);
    walk += n;
    lowest = std::min(lowest, walk);
    highest = std::max(highest, walk);
    t += 2.0;
    // Each check falls 0.05 s before the next drag, which leaves the row about 1.65 s to settle
    // after a drag of 0.3 s.
    settledAt.push_back(t - 0.05);
  }
  ASSERT_GT(highest, 13) << "the walk goes round the row leftwards";
  ASSERT_LT(lowest - highest, -13) << "and back round it rightwards";
  s.start();
  int expected = 1;
  for (int i = 0; i < 40; ++i) {
    // advance() takes a duration, so the clock is subtracted from the planned moment; small
    // overshoots do not add up over forty drags.
    s.h.advance(settledAt[i] - s.h.run->clock());
    // Wraps within 1 to 13. The second modulo is needed because % keeps the sign of a negative
    // left side: from 2 by -5, (1 - 5) % 13 is -4, then 9, so character 10.
    expected = ((expected - 1 + moved[i]) % 13 + 13) % 13 + 1;
    SCOPED_TRACE("drag " + std::to_string(i + 1));
    ASSERT_EQ(s.centred(), expected);
    EXPECT_FALSE(s.snap->dragging);
    EXPECT_TRUE(s.snap->messageSend);
    EXPECT_EQ(s.screenOffset(expected), 0.f);
    // The target is read from the button itself, because buttons change their anchored position
    // when the row wraps.
    EXPECT_EQ(s.snap->panel->anchoredPosition.x,
              -s.button(expected)->getComponent<RectTransform>()->anchoredPosition.x);
    for (int k = 1; k <= 13; ++k) {
      // Holds for every button, not just the centred one: after any number of rounds none has been
      // left behind beyond the wrap distance.
      EXPECT_LE(std::abs(s.screenOffset(k)), ScrollRectSnap::kWrapDistance) << k;
      EXPECT_EQ(s.button(k)->getComponent<UICharacterScale>()->scale, k == expected) << k;
    }
  }
}

// UpdateButton's jumps are irregular (600 apart, but 300 from character 2 to 3); the row's
// buttons sit 600 anchored units apart, so from character 3 on a jump lands half-way between two
// buttons and the tie goes to the later one: each selected character ends up in the centre.
TEST(Carousel, UpdateButtonJumpsToTheSelectedCharacter) {
  ShopScene s;
  s.start();
  struct Case {
    int k;
    float x;
  };
  // Expected panel positions right after the jump. With buttons at 0, 600 and 1200, character 3's
  // -900 lies 300 from both the second and the third, and the later one wins.
  for (const Case c :
       {Case{1, 0}, Case{2, -600}, Case{3, -900}, Case{4, -1500}, Case{5, -2100}, Case{6, -2700}, Case{7, -3300},
        Case{8, -3900}, Case{9, -4500}, Case{10, -5100}, Case{11, -5700}, Case{12, -6300}, Case{13, -6900}}) {
    CharacterSelection::characterSelected = c.k;
    s.snap->UpdateButton();
    EXPECT_EQ(s.snap->panel->anchoredPosition, vec2(c.x, 0.f)) << c.k;
    // Time for the snapping to carry the row from the half-way point to the button.
    s.h.advance(3.0);
    EXPECT_EQ(s.centred(), c.k);
    EXPECT_EQ(s.screenOffset(c.k), 0.f) << c.k;
  }
  // A position that no jump in the table gives, in x or in y, so any move made for a number
  // outside 1 to 13 would show.
  s.snap->panel->anchoredPosition = vec2(123.f, 45.f);
  for (int k : {0, 14, -2}) {
    CharacterSelection::characterSelected = k;
    s.snap->UpdateButton();
    EXPECT_EQ(s.snap->panel->anchoredPosition, vec2(123.f, 45.f)) << k;
  }
}

TEST(Carousel, SnapsOnRealTimeWhileGrowthAndSpinStopWithTheGame) {
  ShopScene s;
  s.click(0.1, kShopButton);
  s.start();
  s.h.advance(1.0);
  GameObject* burst = s.h.scene().findByPath(std::string(kCarousel) + "/Burst");
  ASSERT_NE(burst->getComponent<BurstRotateUI>(), nullptr);
  const quat spin = burst->transform().localRotation();
  const vec3 grown = s.button(1)->transform().localScale();
  s.h.engine().time.timeScale = 0;
  s.snap->panel->anchoredPosition.x = 200;  // a third of the way to character 2
  s.h.frames(1);
  // One frame with the time scale at 0 already moves the row, so the snapping does not depend on
  // game time.
  EXPECT_LT(s.snap->panel->anchoredPosition.x, 200.f);
  s.h.advance(2.0);
  EXPECT_EQ(s.snap->panel->anchoredPosition.x, 0.f);
  EXPECT_EQ(burst->transform().localRotation(), spin);
  EXPECT_EQ(s.button(1)->transform().localScale(), grown);
  s.h.engine().time.timeScale = 1;
  s.h.advance(0.5);
  EXPECT_NE(burst->transform().localRotation(), spin);

  // Within distanceToMessage of the target, the next snapping frame lands on it.
  s.snap->panel->anchoredPosition.x = -14;
  // Cleared by hand so that finding it set again ties the landing to this one frame.
  s.snap->messageSend = false;
  s.h.frames(1);
  EXPECT_EQ(s.snap->panel->anchoredPosition.x, 0.f);
  EXPECT_TRUE(s.snap->messageSend);
}

TEST(Carousel, ACharacterLeavingTheCentreShrinksAndStopsItsAnimation) {
  ShopScene s;
  s.click(0.1, kShopButton);
  s.drag(1.5, -kStep, 0.3);
  s.start();
  // Stops 0.1 s before the drag, with character 1 fully grown. The 2 s further on end 1.6 s after
  // the drag is over, time enough for it to shrink.
  s.h.advance(1.4);
  auto* first = s.button(1)->getComponent<UICharacterScale>();
  EXPECT_TRUE(first->scale);
  EXPECT_NEAR(s.button(1)->transform().localScale().x, first->maxScale.x, 1e-3);
  EXPECT_TRUE(first->characterAnimator->getBool("CharacterOn"));
  EXPECT_TRUE(first->characterAnimator->enabled()) << "the centred character plays";
  s.h.advance(2.0);
  EXPECT_FALSE(first->scale);
  EXPECT_FALSE(first->characterAnimator->getBool("CharacterOn"));
  EXPECT_FALSE(first->characterAnimator->enabled());
  EXPECT_NEAR(s.button(1)->transform().localScale().x, first->minScale.x, 1e-3);
  auto* second = s.button(2)->getComponent<UICharacterScale>();
  EXPECT_TRUE(second->scale);
  EXPECT_TRUE(second->characterAnimator->enabled()) << "a locked character at the centre plays too";
}

// Each panel: open shows the object at once and raises the flag a quarter second later; close
// drops the flag at once and the object a quarter second later.
TEST(MenuPanels, OpenAndCloseInTwoStepsAndHideThePlayButtonWhileOpen) {
  // Pointers to members let one body run all three panels: `open` is the call that shows the panel
  // and `flag` the state it raises. `animated` is false for the panel that has no Animator, where
  // the state checks are skipped.
  struct Case {
    const char* path;
    void (LevelManager::*open)();
    const char* closeButton;
    bool LevelManager::*flag;
    bool animated;
  };
  const Case cases[] = {
      {"Canvas/ShopPanel", &LevelManager::ShopOpen, "Canvas/ShopPanel/CloseButton", &LevelManager::shopping, true},
      {"Canvas/CreditsPanel", &LevelManager::CreditsOpen, "Canvas/CreditsPanel/CloseButton",
       &LevelManager::viewingCredits, true},
      {"Canvas/HowToPlayPanel", &LevelManager::HowToPlayOpen, "Canvas/HowToPlayPanel/CloseButton",
       &LevelManager::viewingHowToPlay, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // A fresh scene for each panel, since every pass ends by pressing play.
    ShopScene s;
    s.start();
    LevelManager& lm = *s.lm;
    GameObject* panel = s.h.scene().findByPath(c.path);
    GameObject* select = s.h.scene().findByPath("Canvas/ShopPanel/CharacterSelectPanel");
    Animator* anim = panel->getComponent<Animator>();
    EXPECT_EQ(anim != nullptr, c.animated);

    (lm.*c.open)();
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_FALSE(lm.*c.flag);
    // 0.2 s is still short of the quarter second, and the 0.1 s after it goes past; closing is
    // checked with the same two steps.
    s.h.advance(0.2);
    EXPECT_FALSE(lm.*c.flag);
    EXPECT_TRUE(lm.playButton->activeSelf()) << "the flag is still down";
    EXPECT_FALSE(select->activeSelf());
    s.h.advance(0.1);
    EXPECT_TRUE(lm.*c.flag);
    // The character panel belongs to the shop alone and has to stay hidden when one of the other
    // two opens.
    EXPECT_EQ(select->activeSelf(), c.flag == &LevelManager::shopping);
    if (anim) {
      EXPECT_EQ(anim->currentState(), "In");
    }
    s.h.advance(0.5);
    if (anim) {
      EXPECT_EQ(anim->currentState(), "Shown");
    }
    // The panel is over the menu: the play button is hidden, or at least out of reach.
    if (c.flag == &LevelManager::shopping) {
      EXPECT_FALSE(lm.playButton->activeSelf());
    }
    // Expected to fail for all three panels, including the two for which the button's own active
    // state is not checked.
    EXPECT_FALSE(s.clickNow("Canvas/PlayButton"));
    EXPECT_FALSE(lm.gamePlaying);

    ASSERT_TRUE(s.clickNow(c.closeButton));
    EXPECT_FALSE(lm.*c.flag);
    EXPECT_FALSE(select->activeSelf());
    if (anim) {
      EXPECT_EQ(anim->currentState(), "Shown") << "PanelOff waits for the animator's update";
    }
    s.h.advance(0.2);
    EXPECT_TRUE(panel->activeSelf());
    if (anim) {
      EXPECT_EQ(anim->currentState(), "Out");
    }
    s.h.advance(0.1);
    EXPECT_FALSE(panel->activeSelf());
    // The play button is given one more frame to come back after the panel has gone.
    s.h.frames(1);
    EXPECT_TRUE(lm.playButton->activeSelf());
    EXPECT_TRUE(s.clickNow("Canvas/PlayButton"));
  }
}

TEST(MenuPanels, ShopButtonOpensTheShopOnTheSelectedCharacter) {
  ShopScene s({{prefkey::FirstPlayCharacter, 0}, {prefkey::hasCharacter(9), 1}, {prefkey::CharacterSelect, 9}});
  s.click(0.1, kShopButton);
  s.start();
  // No drag is scripted, so only the opening of the shop can bring character 9 to the centre; the
  // time covers the panel's opening and the settling of the row.
  s.h.advance(3.0);
  EXPECT_TRUE(s.lm->shopping);
  EXPECT_EQ(s.centred(), 9);
}

}  // namespace
}  // namespace egg
