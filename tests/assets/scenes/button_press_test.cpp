// Presses on the real scene as a player's finger gives them: a press that a button takes never
// jumps the egg, on the menu, its panels and in the run; from the press on play to the game-over
// panel no panel opens but pause, wherever the player presses; and the panel buttons come back
// with the game-over panel and the menu.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/flow/level_manager.hpp"
#include "game/gameover/pause_menu.hpp"
#include "game/player/char_controller.hpp"
#include "game/shop/ui_controller.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/ui/ui_layout.hpp"
#include "platform/ui/ui_pointer.hpp"
#include "platform/ui/ui_widgets.hpp"
#include "tests/support/game_harness.hpp"
#include "tests/support/press_injector.hpp"

namespace egg {
namespace {

using test::GameHarness;
using test::PressInjector;

constexpr const char* kPlay = "Canvas/PlayButton";
constexpr const char* kShop = "Canvas/ShopButton";
constexpr const char* kAds = "Canvas/VideoAdsButton";
constexpr const char* kSettings = "Canvas/SettingsMenu";
constexpr const char* kPause = "Canvas/PauseButton";

struct Game {
  GameHarness h;
  std::unique_ptr<PressInjector> presses;
  LevelManager* lm = nullptr;
  CharController* egg = nullptr;

  Game() {
    h.start().frames(1);
    presses = std::make_unique<PressInjector>(h.engine());
    lm = &h.one<LevelManager>();
    egg = &h.one<CharController>();
  }
  Scene& scene() { return h.scene(); }
  bool pressable(const std::string& path) { return uiPressPoint(scene(), path, nullptr); }
  void click(const std::string& path) {
    std::string why;
    ASSERT_TRUE(uiClickObject(scene(), path, &why)) << why;
  }
  bool until(const std::function<bool()>& cond, double limit) {
    for (const double end = h.run->clock() + limit; !cond();) {
      if (h.run->clock() > end) return false;
      h.frames(1);
    }
    return true;
  }
  // Every button a finger could press now, by scene path.
  std::vector<std::string> pressableButtons() {
    std::vector<std::string> out;
    for (Button* b : scene().findAll<Button>())
      if (pressable(b->gameObject().path())) out.push_back(b->gameObject().path());
    return out;
  }
  // No panel is open nor opening, and no advertisement shows.
  ::testing::AssertionResult noPanel() {
    const UIController& ui = h.one<UIController>();
    if (lm->shopping || lm->viewingCredits || lm->viewingHowToPlay || ui.settingsMenuOpened ||
        h.run->session().ads().showing() || h.one<PauseMenu>().isPaused)
      return ::testing::AssertionFailure()
             << "shop " << lm->shopping << ", credits " << lm->viewingCredits << ", how to play "
             << lm->viewingHowToPlay << ", settings " << ui.settingsMenuOpened << ", ad "
             << h.run->session().ads().showing() << ", paused " << h.one<PauseMenu>().isPaused;
    for (const ObjectRef* panel : {&lm->shopMenuPanel, &lm->infoMenuPanel, &lm->howToPlayPanel})
      if (*panel && (*panel)->activeSelf()) return ::testing::AssertionFailure() << (*panel)->path() << " is open";
    return ::testing::AssertionSuccess();
  }
};

// Where the player stands when the press comes.
enum class Moment { Menu, Shop, SettingsFan, Credits, HowToPlay, Run };

const char* name(Moment m) {
  switch (m) {
    case Moment::Menu: return "menu";
    case Moment::Shop: return "shop";
    case Moment::SettingsFan: return "settings fan";
    case Moment::Credits: return "credits";
    case Moment::HowToPlay: return "how to play";
    case Moment::Run: return "run";
  }
  return "?";
}

void reach(Game& g, Moment m) {
  g.h.advance(1.0);
  switch (m) {
    case Moment::Menu: break;
    case Moment::Shop: g.click(kShop); break;
    case Moment::SettingsFan:
    case Moment::Credits:
    case Moment::HowToPlay:
      g.click(kSettings);
      g.h.advance(1.0);
      if (m == Moment::Credits) g.click("Canvas/SettingsMenu/SettingsInfo");
      if (m == Moment::HowToPlay) g.click("Canvas/SettingsMenu/SettingsHowTo");
      break;
    case Moment::Run:
      g.click(kPlay);
      ASSERT_TRUE(g.until([&] { return g.lm->gamePlaying && g.egg->isGrounded; }, 4.0));
      return;  // pressed on the ground, before the egg rides off its platform
  }
  g.h.advance(1.0);
}

class EveryButton : public ::testing::TestWithParam<Moment> {};

// Each button a finger can press at that moment, pressed in a game of its own: the press is the
// button's and never the egg's tap, and in a run the egg stays on the ground.
TEST_P(EveryButton, TakesItsPressWithoutAJump) {
  std::vector<std::string> buttons;
  {
    Game probe;
    reach(probe, GetParam());
    buttons = probe.pressableButtons();
  }
  if (GetParam() == Moment::Run) {
    EXPECT_EQ(buttons, std::vector<std::string>{kPause}) << "only pause may be pressed in a run";
  } else {
    EXPECT_GE(buttons.size(), 2u) << "the " << name(GetParam()) << " shows its buttons";
  }
  for (const std::string& path : buttons) {
    SCOPED_TRACE(std::string(name(GetParam())) + ": " + path);
    Game g;
    reach(g, GetParam());
    vec2 at;
    std::string why;
    ASSERT_TRUE(uiPressPoint(g.scene(), path, &at, &why)) << why;
    const bool playing = g.lm->gamePlaying;
    g.presses->pressNextFrame({at});
    g.h.frames(1);
    EXPECT_FALSE(g.presses->tapped()) << "the press went through to the egg";
    g.h.frames(2);
    EXPECT_FALSE(g.egg->isJumping);
    if (playing) {
      EXPECT_LE(g.egg->getComponent<Rigidbody>()->velocity.y, 0.5f) << "the egg was launched";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    MenuAndRun, EveryButton,
    ::testing::Values(Moment::Menu, Moment::Shop, Moment::SettingsFan, Moment::Credits, Moment::HowToPlay, Moment::Run),
    [](const auto& info) {
      std::string n = name(info.param);
      for (char& c : n)
        if (c == ' ') c = '_';
      return n;
    });

// Presses over the whole screen but the pause button, all in one frame, at moments from the
// press on play to the game-over state: they reach the egg as taps, and open nothing.
TEST(RunPresses, OpenNoPanelButPauseWhereverThePlayerPresses) {
  Game g;
  g.h.advance(1.0);
  const UiRect pause = uiRect(*g.scene().findByPath(kPause));
  std::vector<vec2> grid;
  for (float x = 20; x < kCanvasSize.x; x += 40)
    for (float y = 20; y < kCanvasSize.y; y += 40)
      if (!pause.contains(vec2(x, y))) grid.emplace_back(x, y);

  auto sweep = [&](const char* moment) {
    SCOPED_TRACE(moment);
    g.presses->pressNextFrame(grid);
    g.h.frames(1);
    EXPECT_TRUE(g.presses->tapped()) << "most of the screen is open ground";
    g.h.advance(0.6);  // panels open a quarter of a second after their button
    EXPECT_TRUE(g.noPanel());
  };
  g.click(kPlay);
  g.h.frames(1);
  sweep("the countdown's first frame, the settings circle still sliding away");
  g.h.advance(0.4);
  sweep("the countdown");
  ASSERT_TRUE(g.until([&] { return g.lm->gamePlaying; }, 3.0));
  sweep("the run");
  ASSERT_TRUE(g.until([&] { return !g.lm->gamePlaying; }, 60.0)) << "the egg never died";
  g.h.frames(1);
  sweep("the egg's death, before the game-over panel");
  EXPECT_FALSE(g.lm->playButton->activeSelf()) << "the menu's play button is not back yet";
  EXPECT_FALSE(g.lm->inGameOverScene);
}

TEST(RunPresses, PauseIsThePanelARunOpens) {
  Game g;
  g.h.advance(1.0);
  g.click(kPlay);
  ASSERT_TRUE(g.until([&] { return g.lm->gamePlaying; }, 3.0));
  vec2 at;
  ASSERT_TRUE(uiPressPoint(g.scene(), kPause, &at));
  g.presses->pressNextFrame({at});
  g.h.frames(1);
  EXPECT_FALSE(g.presses->tapped());
  g.h.advance(0.3);
  EXPECT_TRUE(g.h.one<PauseMenu>().isPaused);
  EXPECT_EQ(g.h.engine().time.timeScale, 0.f);
}

// The buttons the run put away are back, pressable, on the game-over panel and on the menu.
TEST(RunPresses, PanelButtonsComeBackWithTheGameOverPanelAndTheMenu) {
  Game g;
  g.h.advance(1.0);
  for (const char* path : {kShop, kAds, kSettings}) EXPECT_TRUE(g.pressable(path)) << path << " on the menu";
  g.click(kPlay);
  g.h.frames(1);
  for (const char* path : {kShop, kAds, kSettings}) EXPECT_FALSE(g.pressable(path)) << path << " in the countdown";
  ASSERT_TRUE(g.until([&] { return g.lm->inGameOverScene; }, 60.0));
  g.h.advance(1.0);  // they inflate back in
  for (const char* path : {kShop, kAds, kSettings}) EXPECT_TRUE(g.pressable(path)) << path << " on game over";
  g.click("Canvas/GameOverPanel/ResetButton");
  ASSERT_TRUE(g.until([&] { return !g.lm->inGameOverScene; }, 10.0));
  g.h.advance(1.0);
  for (const char* path : {kPlay, kShop, kAds, kSettings}) EXPECT_TRUE(g.pressable(path)) << path << " after a reset";
}

}  // namespace
}  // namespace egg
