// The menu animator on the real scene: the pieces really slide, pop and fade to where they
// belong, the settings sub-menu opens and closes on its own timetable, and the spend-coins button
// follows the wallet.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "game/flow/fade_texture.hpp"
#include "game/flow/level_manager.hpp"
#include "game/player/coin_counter.hpp"
#include "game/shop/character_selection.hpp"
#include "game/shop/scroll_rect_snap.hpp"
#include "game/shop/ui_controller.hpp"
#include "platform/anim/animator.hpp"
#include "platform/ui/ui_layout.hpp"
#include "platform/ui/ui_pointer.hpp"
#include "platform/ui/ui_widgets.hpp"
#include "tests/support/game_harness.hpp"

namespace egg {
namespace {

using test::GameHarness;

// A fixed frame length, so that the timing checks below can be stated in whole frames.
constexpr double kDt = 1.0 / 60.0;

// The whole rectangle must lie inside the canvas and have a real size; touching an edge still
// counts as inside.
bool onCanvas(const UiRect& r) {
  return r.size.x > 0 && r.size.y > 0 && r.centre.x - r.size.x / 2 >= 0 && r.centre.x + r.size.x / 2 <= kCanvasSize.x &&
         r.centre.y - r.size.y / 2 >= 0 && r.centre.y + r.size.y / 2 <= kCanvasSize.y;
}
// Nothing of it can be seen or hit: shrunk away or entirely past an edge.
bool offCanvas(const UiRect& r) {
  // This is not the opposite of onCanvas: a piece that straddles an edge fails both, so a slide
  // that stops halfway is caught whichever end was expected.
  return r.size.x <= 0 || r.size.y <= 0 || r.centre.x + r.size.x / 2 <= 0 ||
         r.centre.x - r.size.x / 2 >= kCanvasSize.x || r.centre.y + r.size.y / 2 <= 0 ||
         r.centre.y - r.size.y / 2 >= kCanvasSize.y;
}

// The pointers are borrowed from the controller's references and stay usable only as long as the
// scene keeps the objects.
std::vector<GameObject*> subButtons(UIController& ui) {
  return {ui.settingsEgg.get(),  ui.settingsMusic.get(), ui.settingsSfx.get(),
          ui.settingsInfo.get(), ui.settingsRate.get(),  ui.settingsHowTo.get()};
}

// One piece of the menu with the pair of requests that move it, held as member pointers so that
// one loop can drive them all.
struct PieceCase {
  const char* path;
  void (UIController::*show)();
  void (UIController::*hide)();
  bool shownAtLaunch;
};

// The quit confirmation the animator also drives lives in the pause menu; the pause menu's tests
// open and close it.
TEST(MenuAnimator, PiecesSlideOrPopBetweenOnScreenAndOffScreenAlsoWhilePaused) {
  const PieceCase cases[] = {
      {"Canvas/ScorePanel", &UIController::PanelDown, &UIController::PanelUp, true},
      {"Canvas/TopPanel", &UIController::GameOverPanelDown, &UIController::GameOverPanelUp, false},
      {"Canvas/SettingsMenu", &UIController::SettingButtonShow, &UIController::SettingButtonHide, true},
      {"Canvas/PlayButton", &UIController::PlayButtonOn, &UIController::PlayButtonOff, true},
  };
  for (const PieceCase& c : cases) {
    // Scale 0 is a paused game. The pieces must move there just the same, since menus are used
    // during a pause.
    for (float timeScale : {1.f, 0.f}) {
      SCOPED_TRACE(std::string(c.path) + " at time scale " + std::to_string(timeScale));
      // A new game for each combination, so neither the time scale nor a moved piece carries over
      // into the next.
      GameHarness h(kDt);
      h.start().frames(2);
      auto& ui = h.one<UIController>();
      GameObject& piece = *h.scene().findByPath(c.path);
      EXPECT_TRUE(c.shownAtLaunch ? onCanvas(uiRect(piece)) : offCanvas(uiRect(piece)));
      h.engine().time.timeScale = timeScale;

      // Hide what shows at launch first, then bring it back, and the other way round.
      void (UIController::*first)() = c.shownAtLaunch ? c.hide : c.show;
      // Starting with the request that really changes something matters: asking for the place a
      // piece already has would move nothing and fail the checks below.
      void (UIController::*second)() = c.shownAtLaunch ? c.show : c.hide;
      for (auto step : {first, second}) {
        const bool showing = step == c.show;
        const UiRect from = uiRect(piece);
        (ui.*step)();
        // Collects the distinct poses by position and width, so a slide and a pop both count. A
        // jump would leave one or two entries in 60 frames; more than four shows real movement.
        std::set<std::tuple<float, float, float>> seen;
        for (int i = 0; i < 60; ++i) {
          h.frames(1);
          const UiRect r = uiRect(piece);
          seen.insert({r.centre.x, r.centre.y, r.size.x});
        }
        const UiRect to = uiRect(piece);
        EXPECT_TRUE(showing ? onCanvas(to) : offCanvas(to));
        // Guards against a piece that satisfies the end check without having gone anywhere.
        EXPECT_TRUE(from.centre != to.centre || from.size != to.size);
        EXPECT_GT(seen.size(), 4u) << "moves over several frames rather than jumping";
      }
    }
  }
}

TEST(MenuAnimator, ARequestForWhereAPieceAlreadyIsDoesNotComeBackLater) {
  GameHarness h(kDt);
  h.start().frames(2);
  auto& ui = h.one<UIController>();
  GameObject& panel = ui.scorePanelAnim->gameObject();
  const vec2 shown = panel.getComponent<RectTransform>()->anchoredPosition;
  // An animator trigger that no transition takes stays set. If this request left one behind, it
  // would fire as soon as PanelUp had hidden the panel and would bring it back.
  ui.PanelDown();  // already down, as when the pause menu resumes after its quit confirmation
  h.advance(1.0);
  EXPECT_EQ(panel.getComponent<RectTransform>()->anchoredPosition, shown);
  ui.PanelUp();
  // Long enough for the panel to go up and, if an old request were still waiting, to come down
  // again and be caught.
  h.advance(2.0);
  EXPECT_TRUE(offCanvas(uiRect(panel))) << "the old request must not pull it back down";
}

TEST(MenuAnimator, InflateBlowsTheAdAndShopButtonsUpFromNothingToFullSize) {
  for (auto [path, method] : {std::pair{"Canvas/VideoAdsButton", &UIController::AdsButtonOn},
                              std::pair{"Canvas/ShopButton", &UIController::ShopButtonOn}}) {
    SCOPED_TRACE(path);
    GameHarness h(kDt);
    h.start().frames(2);
    auto& ui = h.one<UIController>();
    GameObject& button = *h.scene().findByPath(path);
    // Measured before the request, while the button stands at rest, as the yardstick for the sizes
    // below.
    const UiRect full = uiRect(button);
    ASSERT_TRUE(onCanvas(full));
    (ui.*method)();
    float smallest = 1e9f, largest = 0;
    for (int i = 0; i < 60; ++i) {
      h.frames(1);
      smallest = std::min(smallest, uiRect(button).size.x);
      largest = std::max(largest, uiRect(button).size.x);
    }
    // The three checks describe the curve: it starts below a fifth of full size, swells past it by
    // more than 5 percent and settles on exactly the original size, with no rounding left over.
    EXPECT_LT(smallest, full.size.x * 0.2f);
    EXPECT_GT(largest, full.size.x * 1.05f);
    EXPECT_EQ(uiRect(button).size, full.size);
  }
}

TEST(MenuAnimator, PlayButtonOnDuringARunFiresNothingEvenOnceTheButtonIsBack) {
  for (bool playing : {false, true}) {
    SCOPED_TRACE(playing);
    GameHarness h(kDt);
    h.start().frames(2);
    auto& ui = h.one<UIController>();
    auto& lm = h.one<LevelManager>();
    lm.gamePlaying = playing;
    ui.PlayButtonOn();
    // The request is given time to be acted on, or dropped, while the run flag is still up.
    h.frames(3);
    // If the request had merely been put off, clearing the flag would let it through now, and the
    // state names collected below would show the change.
    lm.gamePlaying = false;
    std::set<std::string> states;
    for (int i = 0; i < 30; ++i) {
      h.frames(1);
      states.insert(ui.playButtonAnim->currentState());
    }
    // With no run the bounce passes through more than one state; after a run the animator must
    // stay in a single state for all 30 frames.
    EXPECT_EQ(states.size() > 1, !playing) << "a ButtonOn gives the showing button a bounce";
  }
}

// Wraps the settings sub-menu's six buttons for the tests below. It holds references into the
// harness, so it must not outlive it.
struct SubMenu {
  GameHarness& h;
  UIController& ui;
  std::vector<GameObject*> buttons;
  explicit SubMenu(GameHarness& harness) : h(harness), ui(h.one<UIController>()), buttons(subButtons(ui)) {}

  // True when all six agree with `on`. allActive(false) therefore means that all are off, not
  // merely that some are; allHit and allTargets work alike.
  bool allActive(bool on) const {
    for (GameObject* b : buttons)
      if (b->activeSelf() != on) return false;
    return true;
  }
  bool allHit(bool on) const {
    for (GameObject* b : buttons)
      if (b->getComponent<Image>()->raycastTarget != on) return false;
    return true;
  }
  bool allTargets(float alpha) const {
    for (GameObject* b : buttons)
      if (b->getComponent<FadeTexture>()->targetAlpha != alpha) return false;
    return true;
  }
  // Frames until the flag reads `open`; seconds taken, or -1 past `limit`.
  double untilFlag(bool open, double limit = 3.0) {
    double t = 0;
    while (ui.settingsMenuOpened != open) {
      if (t > limit) return -1;
      h.frames(1);
      t += kDt;
    }
    return t;
  }
};

TEST(MenuAnimator, SettingsSubMenuFansOutFadesInAndTakesHitsOnlyOnceOpen) {
  GameHarness h(kDt);
  h.start().frames(2);
  SubMenu m(h);
  ASSERT_TRUE(m.allActive(false));
  ASSERT_FALSE(m.ui.settingsMenuOpened);
  // Taken while the menu is closed, as the mark the fanned-out buttons must lie below.
  const UiRect settingsButton = uiRect(m.ui.settingsMenuAnim->gameObject());

  m.ui.SettingButtonOpen();
  EXPECT_TRUE(m.allActive(true)) << "switched on inside the call";
  EXPECT_TRUE(m.allHit(false));
  // A quarter second, then one frame's look at each of the six controllers.
  const double opened = m.untilFlag(true);
  // In numbers, between 0.25 + 6/60 = 0.35 s and 0.25 + 8/60 = 0.383 s. The small allowance covers
  // the rounding of adding kDt again and again.
  EXPECT_GE(opened, 0.25 + 6 * kDt - 1e-6);
  EXPECT_LE(opened, 0.25 + 8 * kDt);
  EXPECT_TRUE(m.allHit(true));
  EXPECT_TRUE(m.allTargets(1.f));
  for (GameObject* b : m.buttons) EXPECT_EQ(b->getComponent<Animator>()->currentState(), "In") << b->name();

  // The flag goes up when the buttons are told to appear, not when they have arrived, so the slide
  // and the fade need time before positions and alpha are checked.
  h.advance(1.0);
  std::set<float> rows;
  for (GameObject* b : m.buttons) {
    const UiRect r = uiRect(*b);
    EXPECT_TRUE(onCanvas(r)) << b->name();
    EXPECT_LT(r.centre.y, settingsButton.centre.y) << b->name() << " fans out below the settings button";
    EXPECT_GT(b->getComponent<Image>()->color.a, 0.95f) << b->name();
    rows.insert(r.centre.y);
  }
  EXPECT_EQ(rows.size(), m.buttons.size()) << "each in a slot of its own";
  std::string why;
  const bool music = LevelManager::musicActive;
  // A real hit test, so it proves that the raycast flags checked above let a tap through to the
  // button's action.
  EXPECT_TRUE(uiClickObject(h.engine().scene, "Canvas/SettingsMenu/SettingsMusic", &why)) << why;
  EXPECT_NE(LevelManager::musicActive, music);

  m.ui.SettingButtonClose();
  // Closing also looks at the six controllers one frame each before it sends them out; the seventh
  // frame is past that.
  h.frames(7);
  EXPECT_TRUE(m.allHit(false)) << "hits stop with the ButtonOff";
  EXPECT_TRUE(m.allTargets(0.f));
  EXPECT_TRUE(m.ui.settingsMenuOpened) << "counts as open until the very end";
  for (GameObject* b : m.buttons) EXPECT_EQ(b->getComponent<Animator>()->currentState(), "Out") << b->name();
  // Read while the fade-out is under way, to be compared with the alpha left once the menu has
  // closed.
  const float fading = m.buttons[0]->getComponent<Image>()->color.a;
  // The seven frames already spent are added back. The close should take from 0.5 + 6/60 = 0.6 s
  // to 0.5 + 8/60 = 0.633 s, and a timeout's -1 would push the sum below zero.
  const double closed = 7 * kDt + m.untilFlag(false);
  EXPECT_GE(closed, 0.5 + 6 * kDt - 1e-6);
  EXPECT_LE(closed, 0.5 + 8 * kDt);
  EXPECT_TRUE(m.allActive(false));
  EXPECT_LT(m.buttons[0]->getComponent<Image>()->color.a, fading) << "faded on the way out";
}

TEST(MenuAnimator, SettingsSubMenuIgnoresRequestsThatFindItAlreadyThere) {
  GameHarness h(kDt);
  h.start().frames(2);
  SubMenu m(h);

  m.ui.SettingButtonClose();  // while closed
  h.advance(1.0);
  EXPECT_TRUE(m.allActive(false));
  EXPECT_FALSE(m.ui.settingsMenuOpened);

  // A close during an opening finds the flag still down; a second opening runs alongside.
  m.ui.SettingButtonOpen();
  // Three frames are 0.05 s, well short of the 0.35 s an opening takes, so the flag is still down
  // when the close arrives and the close is ignored.
  h.frames(3);
  m.ui.SettingButtonClose();
  m.ui.SettingButtonOpen();
  h.advance(2.0);
  // Two overlapping openings must end like a single one: open, all buttons on and all taking hits.
  EXPECT_TRUE(m.ui.settingsMenuOpened);
  EXPECT_TRUE(m.allActive(true));
  EXPECT_TRUE(m.allHit(true));

  std::vector<vec2> slots;
  for (GameObject* b : m.buttons) slots.push_back(uiRect(*b).centre);
  m.ui.SettingButtonOpen();  // while open
  h.advance(1.0);
  // A repeated opening must not play the fan-out again or shift a button; the positions have to
  // match exactly.
  for (size_t i = 0; i < m.buttons.size(); ++i) EXPECT_EQ(uiRect(*m.buttons[i]).centre, slots[i]) << i;
  EXPECT_TRUE(m.ui.settingsMenuOpened);
}

TEST(MenuAnimator, SettingsSubMenuWaitsOutAPauseThenFinishes) {
  GameHarness h(kDt);
  h.start().frames(2);
  SubMenu m(h);
  h.engine().time.timeScale = 0;
  m.ui.SettingButtonOpen();
  h.advance(2.0);
  EXPECT_FALSE(m.ui.settingsMenuOpened) << "its quarter second is game time";
  EXPECT_TRUE(m.allActive(true));
  h.engine().time.timeScale = 1;
  // The full wait still lies ahead after two paused seconds. Had the pause counted, the menu would
  // open almost at once and this would be close to 0.
  EXPECT_GT(m.untilFlag(true), 0.2);

  h.engine().time.timeScale = 0;
  m.ui.SettingButtonClose();
  h.advance(2.0);
  EXPECT_TRUE(m.ui.settingsMenuOpened);
  // The hits stop even while paused, so that first part of closing counts frames; the half second
  // that follows is game time and holds the flag up.
  EXPECT_TRUE(m.allHit(false));
  h.engine().time.timeScale = 1;
  EXPECT_GT(m.untilFlag(false), 0.45);
  EXPECT_TRUE(m.allActive(false));
}

TEST(MenuAnimator, TheSettingsButtonOpensAndClosesTheSubMenuByTap) {
  GameHarness h(kDt);
  h.start().frames(2);
  SubMenu m(h);
  std::string why;
  // The same button both opens and closes, so the sub-menu's state before each tap decides what
  // the tap does; the third tap shows that it can be opened again after a close.
  for (bool open : {true, false, true}) {
    ASSERT_TRUE(uiClickObject(h.engine().scene, "Canvas/SettingsMenu", &why)) << why;
    h.advance(1.0);
    EXPECT_EQ(m.ui.settingsMenuOpened, open);
    EXPECT_TRUE(m.allActive(open));
  }
}

TEST(MenuAnimator, SpendCoinsButtonShowsFromOneThousandCoins) {
  GameHarness h(kDt);
  h.start().frames(2);
  auto& ui = h.one<UIController>();
  // 999 and 1000 pin the limit as inclusive; the drop from 5000 to 0 shows that the button also
  // goes away again.
  for (auto [coins, shown] :
       {std::pair{999, false}, std::pair{1000, true}, std::pair{5000, true}, std::pair{0, false}}) {
    CoinCounter::coinCount = coins;
    h.frames(1);
    EXPECT_EQ(ui.spendCoinButton->activeSelf(), shown) << coins;
  }
  // Written every frame, not only on a change of balance.
  CoinCounter::coinCount = 1000;
  h.frames(1);
  ui.spendCoinButton->setActive(false);
  h.frames(1);
  EXPECT_TRUE(ui.spendCoinButton->activeSelf());
  // The count is a class-wide value that outlives this game, so it is put back for the tests that
  // follow.
  CoinCounter::coinCount = 0;
}

// It shows the price of a character, so a press takes the player to where it is spent: the shop,
// turned to the selected character like the shop button does.
TEST(MenuAnimator, SpendCoinsButtonOpensTheShop) {
  struct Owner05 {  // class-wide values outlive the game: put them back whatever happens
    Owner05() {
      CoinCounter::coinCount = 1000;
      CharacterSelection::hasChar05 = 1;
      CharacterSelection::characterSelected = 5;
    }
    ~Owner05() {
      CoinCounter::coinCount = 0;
      CharacterSelection::hasChar05 = 0;
      CharacterSelection::characterSelected = 1;
    }
  };
  GameHarness h(kDt);
  h.start().frames(2);
  // Set up once the game is running, and declared after the harness so that its destructor runs
  // before the game is torn down, even when an assertion leaves the test early.
  Owner05 owner;
  // The button follows the wallet in the frame, so it has to be given time to appear before it can
  // be pressed.
  h.advance(1.0);
  auto& lm = h.one<LevelManager>();
  ASSERT_FALSE(lm.shopping);
  std::string why;
  ASSERT_TRUE(uiClickObject(h.engine().scene, "Canvas/SpendCoinsButton", &why)) << why;
  h.advance(1.0);
  EXPECT_TRUE(lm.shopping);
  EXPECT_TRUE(lm.shopMenuPanel->activeSelf());
  EXPECT_TRUE(h.one<ScrollRectSnap>().overCharacter(5));
}

}  // namespace
}  // namespace egg
