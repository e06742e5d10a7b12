// The shipped languages: each catalogue has a word for every text the game shows, draws with
// glyphs the font atlas holds, and fits the box it is drawn in.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "platform/core/game_object.hpp"
#include "platform/core/utf8.hpp"
#include "platform/data/asset_folder.hpp"
#include "platform/gl/font_atlas.hpp"
#include "platform/ui/text_catalogue.hpp"
#include "platform/ui/ui_layout.hpp"
#include "platform/ui/ui_widgets.hpp"
#include "tests/support/game_harness.hpp"

namespace egg {
namespace {

const std::string kLangFolder = builtInAssetFolder() + "/lang";

std::string readFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> shippedLanguages() {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(kLangFolder))
    if (e.path().extension() == ".json") out.push_back(e.path().stem().string());
  std::sort(out.begin(), out.end());
  return out;
}

TextCatalogue load(const std::string& language) {
  TextCatalogue words;
  std::string error;
  EXPECT_TRUE(words.parse(language, readFile(kLangFolder + "/" + language + ".json"), &error))
      << language << ": " << error;
  return words;
}

// Numbers, and single characters that stand for icons, are the same in every language.
bool needsNoWords(const std::string& text) {
  if (text.size() <= 1) return true;
  return std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || c == 'm'; });
}

TEST(Catalogues, EveryLanguageHasAWordForEveryTextTheGameShows) {
  const std::vector<std::string> languages = shippedLanguages();
  ASSERT_GE(languages.size(), 3u) << "English and at least two more";
  const TextCatalogue english = load("en");
  const std::vector<std::string> keys = english.keys();
  for (const std::string& k : keys) EXPECT_EQ(english.translate(k), k) << "en.json maps English to itself";

  test::GameHarness h;
  h.start().frames(1);
  for (Text* t : h.scene().findAll<Text>()) {
    if (needsNoWords(t->text)) continue;
    EXPECT_TRUE(std::find(keys.begin(), keys.end(), t->text) != keys.end())
        << "no entry in en.json for '" << t->text << "' (" << t->gameObject().path() << ")";
  }

  for (const std::string& language : languages) {
    SCOPED_TRACE(language);
    const TextCatalogue words = load(language);
    EXPECT_EQ(words.keys(), keys) << "every catalogue has the same entries as en.json";
    for (const std::string& k : keys) {
      const std::string_view shown = words.translate(k);
      ASSERT_TRUE(isUtf8(shown));
      // Control characters (a line break, a label's "\b") take no glyph.
      for (size_t i = 0; i < shown.size();) {
        uint32_t cp = 0;
        i += utf8SequenceLength(shown, i, &cp);
        EXPECT_TRUE(cp < 32 || (cp >= FontAtlas::kFirstChar && cp < FontAtlas::kFirstChar + FontAtlas::kCharCount))
            << "U+" << std::hex << cp << " in '" << shown << "' has no glyph in the atlas";
      }
    }
  }
}

TEST(Catalogues, EveryTextFitsItsBoxInEveryLanguage) {
  FontAtlas font;
  std::string error;
  ASSERT_TRUE(font.load(assetPath(builtInAssetFolder(), kUiFontAsset), &error)) << error;
  test::GameHarness h;
  h.start().frames(1);
  std::vector<GlyphQuad> quads;
  for (const std::string& language : shippedLanguages()) {
    SCOPED_TRACE(language);
    const TextCatalogue words = load(language);
    // What the scene writes, and what the game writes over it in the same boxes.
    std::vector<std::pair<Text*, std::string>> shown;
    for (Text* t : h.scene().findAll<Text>())
      if (!needsNoWords(t->text)) shown.emplace_back(t, t->text);
    auto label = [&](const char* path) {
      GameObject* o = h.scene().findByPath(path);
      EXPECT_NE(o, nullptr) << path;
      return o ? o->getComponent<Text>() : nullptr;
    };
    shown.emplace_back(label("Canvas/ShopPanel/CharacterSelectPanel/SelectButton/Label"), "SELECTED");
    shown.emplace_back(label("Canvas/ShopPanel/CharacterSelectPanel/BuyButton/Label"), "OWNED");
    shown.emplace_back(label("Canvas/VideoAdsButton/CooldownText"), "NEXT REWARD\n IN \b119 \n SECONDS");
    for (const char* cause : {"Fell off the tower", "Blown up by a bomb", "Hit by a door", "Caught by a ghost",
                              "Hit by a wall spike", "Ran into the eye monster", "Burnt by a wall fire"})
      shown.emplace_back(label("Canvas/DeathCauseText"), cause);
    for (auto& [t, english] : shown) {
      if (!t) continue;
      const UiRect box = uiRect(t->gameObject());
      std::string text(words.translate(english));
      const vec2 size = font.layout(text, t->fontSize, quads);
      // A glyph's side bearing may reach a pixel or two past the box.
      EXPECT_LE(size.x, box.size.x + 2.f) << "'" << text << "' is too wide for " << t->gameObject().path();
      EXPECT_LE(size.y, box.size.y + 2.f) << "'" << text << "' is too tall for " << t->gameObject().path();
    }
  }
}

// The HUD and the game-over panel write distances as "128m"; German, French and Spanish set the
// unit apart from the number.
TEST(Catalogues, DistancesReadAsEachLanguageWritesThem) {
  struct Case {
    const char* language;
    const char* best;
    const char* start;
  };
  for (const Case& c : {Case{"en", "1280m", "0m"}, Case{"de", "1280 m", "0 m"}, Case{"fr", "1280 m", "0 m"},
                        Case{"es", "1280 m", "0 m"}}) {
    const TextCatalogue words = load(c.language);
    EXPECT_EQ(words.translate("1280m"), c.best) << c.language;
    EXPECT_EQ(words.translate("0m"), c.start) << c.language;
  }
}

}  // namespace
}  // namespace egg
