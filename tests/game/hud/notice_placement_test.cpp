// The player's notices (no connection; a bad settings file or unsaved progress) on the real
// scene, played through every state a player meets with clicks through the hit test: in none of
// them may a notice's rect overlap a visible title, panel, button or label.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/flow/level_manager.hpp"
#include "game/gameover/pause_menu.hpp"
#include "game/player/char_controller.hpp"
#include "platform/core/game_object.hpp"
#include "platform/ui/ui_layout.hpp"
#include "platform/ui/ui_pointer.hpp"
#include "platform/ui/ui_widgets.hpp"
#include "tests/support/game_harness.hpp"

namespace egg {
namespace {

using test::GameHarness;

constexpr const char* kNotices[] = {"Canvas/NoInternetPanel", "Canvas/Notices/Strip"};

std::string pathOf(const GameObject& obj) {
  std::string path = obj.name();
  for (const Transform* t = obj.transform().parent(); t; t = t->parent()) path = t->gameObject().name() + "/" + path;
  return path;
}

bool within(const GameObject& obj, const GameObject& root) {
  for (const Transform* t = &obj.transform(); t; t = t->parent())
    if (&t->gameObject() == &root) return true;
  return false;
}

bool overlaps(const UiRect& a, const UiRect& b) {
  return std::abs(a.centre.x - b.centre.x) * 2 < a.size.x + b.size.x &&
         std::abs(a.centre.y - b.centre.y) * 2 < a.size.y + b.size.y;
}

// What a player sees on the canvas: active images and texts that show something, on screen.
// A backdrop that fills the whole canvas (the pause dimmer, a transition) is none of a title, a
// panel or a button.
struct Shown {
  std::string path;
  UiRect rect;
};
std::vector<Shown> shownOnCanvas(const Scene& scene, const std::vector<const GameObject*>& notices) {
  const UiRect screen{kCanvasSize * 0.5f, kCanvasSize};
  std::vector<Shown> out;
  for (const auto& o : scene.objects()) {
    if (!o->alive() || !o->activeInHierarchy() || !o->getComponent<RectTransform>()) continue;
    bool mine = false;
    for (const GameObject* n : notices) mine = mine || within(*o, *n);
    if (mine) continue;
    const Image* img = o->getComponent<Image>();
    const Text* text = o->getComponent<Text>();
    const bool showsImage = img && img->enabled() && img->color.a > 0.02f;
    const bool showsText = text && text->enabled() && !text->text.empty() && text->color.a > 0.02f;
    if (!showsImage && !showsText) continue;
    const UiRect r = uiRect(*o);
    if (r.size.x <= 0 || r.size.y <= 0 || !overlaps(r, screen)) continue;
    if (r.size.x >= kCanvasSize.x && r.size.y >= kCanvasSize.y) continue;
    out.push_back({pathOf(*o), r});
  }
  return out;
}

struct Played {
  GameHarness h;
  LevelManager* lm = nullptr;

  Played() {
    h.start().frames(1);
    lm = &h.one<LevelManager>();
  }
  ::testing::AssertionResult click(const char* path) {
    std::string why;
    if (uiClickObject(h.scene(), path, &why)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << path << ": " << why;
  }
};

struct State {
  const char* name;
  std::function<void(Played&)> reach;
};

TEST(NoticePlacement, NoNoticeCoversATitlePanelOrButtonInAnyState) {
  Played p;
  auto clickAndWait = [](const char* path, double seconds) {
    return [=](Played& s) {
      ASSERT_TRUE(s.click(path));
      s.h.advance(seconds);
    };
  };
  const std::vector<State> states = {
      {"menu", [](Played& s) { s.h.advance(1.0); }},
      {"settings open", clickAndWait("Canvas/SettingsMenu", 1.0)},
      {"credits", clickAndWait("Canvas/SettingsMenu/SettingsInfo", 1.0)},
      {"menu after credits", clickAndWait("Canvas/CreditsPanel/CloseButton", 1.0)},
      {"how to play", clickAndWait("Canvas/SettingsMenu/SettingsHowTo", 1.0)},
      {"menu after how to play", clickAndWait("Canvas/HowToPlayPanel/CloseButton", 1.0)},
      {"shop", clickAndWait("Canvas/ShopButton", 1.0)},
      {"menu after the shop", clickAndWait("Canvas/ShopPanel/CloseButton", 1.0)},
      {"countdown", clickAndWait("Canvas/PlayButton", 0.7)},
      {"run",
       [](Played& s) {
         s.h.advance(1.5);
         ASSERT_TRUE(s.lm->gamePlaying);
       }},
      {"pause", clickAndWait("Canvas/PauseButton", 0.6)},
      {"quit confirmation", clickAndWait("Canvas/PauseMenu/PauseMenuPanel/Window/QuitButton", 0.6)},
      {"pause again", clickAndWait("Canvas/PauseMenu/QuitPopUp/Window/NoButton", 0.6)},
      {"resume countdown", clickAndWait("Canvas/PauseMenu/PauseMenuPanel/Window/ResumeButton", 0.7)},
      {"game over",
       [](Played& s) {
         s.h.advance(1.5);
         s.h.one<CharController>().GameOver();
         s.h.advance(3.0);
         ASSERT_TRUE(s.lm->inGameOverScene);
       }},
      {"game over with settings open", clickAndWait("Canvas/SettingsMenu", 1.0)},
      {"shop over the game over", clickAndWait("Canvas/ShopButton", 1.0)},
  };
  std::vector<const GameObject*> notices;
  for (const char* path : kNotices) {
    GameObject* n = p.h.scene().findByPath(path);
    ASSERT_NE(n, nullptr) << path;
    notices.push_back(n);
  }
  for (const State& state : states) {
    SCOPED_TRACE(state.name);
    state.reach(p);
    if (::testing::Test::HasFatalFailure()) return;
    // Headless, no probe host answers: the no-connection strip is up on its own. The other
    // strip is timed, so it is put up here for the check.
    EXPECT_TRUE(notices[0]->activeInHierarchy());
    for (const GameObject* n : notices) const_cast<GameObject*>(n)->setActive(true);
    const std::vector<Shown> shown = shownOnCanvas(p.h.scene(), notices);
    EXPECT_GT(shown.size(), 3u);  // the state shows something to cover
    for (const GameObject* n : notices) {
      const UiRect nr = uiRect(*n);
      EXPECT_LE(nr.size.x, 500.f);  // a strip, not a banner
      for (const Shown& s : shown) EXPECT_FALSE(overlaps(nr, s.rect)) << pathOf(*n) << " covers " << s.path;
    }
    // The two notices do not cover each other either.
    EXPECT_FALSE(overlaps(uiRect(*notices[0]), uiRect(*notices[1])));
  }
}

}  // namespace
}  // namespace egg
