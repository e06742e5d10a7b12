// Every screen of the game in every shipped language, as the player sees it once it has settled:
// each text is drawn large enough to read on a phone, and none runs into a picture, a text or a
// button shown beside it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "game/player/golde_egg_counter.hpp"
#include "platform/core/game_object.hpp"
#include "platform/data/asset_folder.hpp"
#include "platform/gl/font_atlas.hpp"
#include "platform/ui/text_catalogue.hpp"
#include "platform/ui/ui_layout.hpp"
#include "platform/ui/ui_pointer.hpp"
#include "platform/ui/ui_widgets.hpp"
#include "tests/support/game_harness.hpp"

namespace egg {
namespace {

// Reference pixels: 13 on the default 540 x 960 window, about 9 CSS pixels on a 360-wide phone.
constexpr float kSmallestReadable = 26.f;

struct Box {
  vec2 min, max;
  bool overlaps(const Box& o) const { return min.x < o.max.x && o.min.x < max.x && min.y < o.max.y && o.min.y < max.y; }
};

vec2 drawnScale(const GameObject& o) {
  vec2 s(1.f);
  for (const Transform* t = &o.transform(); t; t = t->parent()) s *= vec2(t->localScale());
  return s;
}

bool isAncestor(const GameObject& maybe, const GameObject& o) {
  for (const Transform* t = o.transform().parent(); t; t = t->parent())
    if (&t->gameObject() == &maybe) return true;
  return false;
}

// The top-level panel an object belongs to: the canvas's child it lies under.
const GameObject* groupOf(const GameObject& o) {
  const GameObject* g = &o;
  while (const Transform* p = g->transform().parent()) {
    if (!p->parent()) return g;
    g = &p->gameObject();
  }
  return g;
}

Box overlap(const Box& a, const Box& b) { return {glm::max(a.min, b.min), glm::min(a.max, b.max)}; }

// A button shows live where a press in the shared part would reach it: one under a modal panel
// does not.
bool takesPressesAt(const Scene& scene, const GameObject& button, const Box& where) {
  Image* hit = uiHit(scene, (where.min + where.max) * 0.5f);
  return hit && uiButtonOver(&hit->gameObject()) == button.getComponent<Button>();
}

// Sparks are meant to fly over the label they celebrate.
bool isEffect(const GameObject& picture, const GameObject& text) {
  const Transform* p = picture.transform().parent();
  return p && p == text.transform().parent() && p->gameObject().name().ends_with("Effects") &&
         !picture.getComponent<Text>();
}

// A drop shadow is the same words drawn just behind them.
bool isShadow(const GameObject& a, const GameObject& b) {
  return a.getComponent<Text>()->text == b.getComponent<Text>()->text &&
         a.transform().parent() == b.transform().parent();
}

struct Screen {
  const char* name;
  std::function<void(test::GameHarness&)> reach;
};

void click(test::GameHarness& h, const char* path) { ASSERT_TRUE(uiClickObject(h.scene(), path)) << path; }

const std::vector<Screen> kScreens = {
    {"menu", [](test::GameHarness& h) { h.advance(2.0); }},
    {"settings",
     [](test::GameHarness& h) {
       h.advance(0.5);
       click(h, "Canvas/SettingsMenu");
       h.advance(1.5);
     }},
    {"how_to_play",
     [](test::GameHarness& h) {
       h.advance(0.5);
       click(h, "Canvas/SettingsMenu");
       h.advance(1.0);
       click(h, "Canvas/SettingsMenu/SettingsHowTo");
       h.advance(1.5);
     }},
    {"credits",
     [](test::GameHarness& h) {
       h.advance(0.5);
       click(h, "Canvas/SettingsMenu");
       h.advance(1.0);
       click(h, "Canvas/SettingsMenu/SettingsInfo");
       h.advance(1.5);
     }},
    {"shop",
     [](test::GameHarness& h) {
       h.advance(0.5);
       click(h, "Canvas/ShopButton");
       h.advance(2.5);
     }},
    // No taps: the egg rides off the start platform; a golden egg in hand offers a continue.
    {"game_over_with_continue",
     [](test::GameHarness& h) {
       h.advance(0.5);
       h.one<GoldeEggCounter>().AddEggs();
       click(h, "Canvas/PlayButton");
       h.advance(11.5);
     }},
    {"game_over_timed_out",
     [](test::GameHarness& h) {
       h.advance(0.5);
       h.one<GoldeEggCounter>().AddEggs();
       click(h, "Canvas/PlayButton");
       h.advance(25.0);
     }},
};

// The game-over panel once its continue has timed out, with the words the game writes for a
// death in the cause's line: the longest ones reach for the settings button beside it.
void reachGameOverSaying(test::GameHarness& h, const char* cause) {
  kScreens.back().reach(h);
  GameObject* line = h.scene().findByPath("Canvas/DeathCauseText");
  ASSERT_NE(line, nullptr);
  line->getComponent<Text>()->show(cause);
}

const std::vector<Screen> kDeathCauses = {
    {"game_over_fell", [](test::GameHarness& h) { reachGameOverSaying(h, "Fell off the tower"); }},
    {"game_over_bomb", [](test::GameHarness& h) { reachGameOverSaying(h, "Blown up by a bomb"); }},
    {"game_over_door", [](test::GameHarness& h) { reachGameOverSaying(h, "Hit by a door"); }},
    {"game_over_ghost", [](test::GameHarness& h) { reachGameOverSaying(h, "Caught by a ghost"); }},
    {"game_over_wall_spike", [](test::GameHarness& h) { reachGameOverSaying(h, "Hit by a wall spike"); }},
    {"game_over_eye_monster", [](test::GameHarness& h) { reachGameOverSaying(h, "Ran into the eye monster"); }},
    {"game_over_wall_fire", [](test::GameHarness& h) { reachGameOverSaying(h, "Burnt by a wall fire"); }},
};

std::vector<std::string> shippedLanguages() {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(builtInAssetFolder() + "/lang"))
    if (e.path().extension() == ".json") out.push_back(e.path().stem().string());
  std::sort(out.begin(), out.end());
  return out;
}

struct Case {
  std::string language;
  const Screen* screen;
};

std::vector<Case> allCases() {
  std::vector<Case> out;
  for (const std::string& l : shippedLanguages())
    for (const auto* screens : {&kScreens, &kDeathCauses})
      for (const Screen& s : *screens) out.push_back({l, &s});
  return out;
}

class ScreenText : public ::testing::TestWithParam<Case> {
protected:
  static void SetUpTestSuite() {
    font_ = new FontAtlas;
    std::string error;
    ASSERT_TRUE(font_->load(assetPath(builtInAssetFolder(), kUiFontAsset), &error)) << error;
  }
  static void TearDownTestSuite() {
    delete font_;
    font_ = nullptr;
  }
  static FontAtlas* font_;
};
FontAtlas* ScreenText::font_ = nullptr;

TEST_P(ScreenText, EveryTextShownIsLargeEnoughAndClearOfWhatIsBesideIt) {
  const Case& c = GetParam();
  test::GameHarness h;
  h.options.language = c.language;
  h.start().frames(1);
  c.screen->reach(h);
  const TextCatalogue* words = h.scene().services().find<TextCatalogue>();
  ASSERT_NE(words, nullptr);

  std::unordered_map<const GameObject*, size_t> drawOrder;
  for (const auto& o : h.scene().objects()) drawOrder.emplace(o.get(), drawOrder.size());

  struct Shown {
    const GameObject* object;
    Box box;
    bool text, button;
  };
  std::vector<Shown> shown;
  std::vector<GlyphQuad> quads;
  for (const auto& o : h.scene().objects()) {
    if (!o->alive() || !o->activeInHierarchy()) continue;
    const vec2 scale = drawnScale(*o);
    if (scale.x < 0.01f || scale.y < 0.01f) continue;  // scaled away
    const UiRect rect = uiRect(*o);
    if (const Text* t = o->getComponent<Text>(); t && !t->text.empty() && t->color.a > 0.05f) {
      const std::string_view text = t->translated(words);
      EXPECT_GE(t->fontSize * scale.y, kSmallestReadable)
          << "'" << text << "' is drawn too small to read at " << o->path();
      const vec2 half = font_->layout(text, t->fontSize, quads) * scale * 0.5f;
      shown.push_back({o.get(), {rect.centre - half, rect.centre + half}, true, false});
    }
    const Image* img = o->getComponent<Image>();
    if (img && img->color.a > 0.05f && img->fillAmount > 0.f) {
      const Button* b = o->getComponent<Button>();
      const vec2 half = rect.size * 0.5f;
      shown.push_back({o.get(), {rect.centre - half, rect.centre + half}, false, b && b->interactable});
    }
  }

  // A glyph's side bearing may reach a pixel or two past where the pen ends.
  constexpr float kBearing = 2.f;
  for (const Shown& t : shown) {
    if (!t.text) continue;
    const Box glyphs{t.box.min + kBearing, t.box.max - kBearing};
    for (const Shown& o : shown) {
      if (o.object == t.object || isAncestor(*o.object, *t.object)) continue;
      // Within one panel: a text crossing another text, or a picture drawn over it. Across panels
      // only a live button counts: the panels behind a modal one are meant to sit under it.
      if (!glyphs.overlaps(o.box) || isEffect(*o.object, *t.object)) continue;
      const bool samePanel = groupOf(*o.object) == groupOf(*t.object);
      const bool drawnOver = drawOrder.at(o.object) > drawOrder.at(t.object);
      const bool clash = samePanel ? (o.text ? !isShadow(*o.object, *t.object) : drawnOver)
                                   : o.button && takesPressesAt(h.scene(), *o.object, overlap(glyphs, o.box));
      if (clash)
        ADD_FAILURE() << "'" << t.object->getComponent<Text>()->translated(words) << "' at " << t.object->path()
                      << " runs into " << o.object->path();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    EveryLanguage, ScreenText, ::testing::ValuesIn(allCases()),
    [](const ::testing::TestParamInfo<Case>& i) { return i.param.language + "_" + i.param.screen->name; });

}  // namespace
}  // namespace egg
