// A language's words: whole texts, texts with numbers through their pattern, English where a
// word is missing, the player's preferred language chosen by its primary code, bad files refused.
#include "platform/ui/text_catalogue.hpp"

#include <gtest/gtest.h>

namespace egg {
namespace {

TEST(TextCatalogue, TranslatesWholeTextsAndNumberPatternsAndKeepsEnglishOtherwise) {
  TextCatalogue words;
  EXPECT_EQ(words.translate("SHOP"), "SHOP") << "English needs no catalogue";
  std::string error;
  ASSERT_TRUE(
      words.parse("fr", R"({"SHOP": "MAGASIN", "BUY {n}": "ACHETER {n}", "{n} OF {n}": "{n} SUR {n}"})", &error))
      << error;
  EXPECT_EQ(words.language(), "fr");
  const struct {
    const char* english;
    const char* shown;
  } cases[] = {
      {"SHOP", "MAGASIN"},
      {"BUY 1000", "ACHETER 1000"},
      {"BUY 7", "ACHETER 7"},
      {"3 OF 12", "3 SUR 12"},
      {"SHOPS", "SHOPS"},  // no entry: as written
      {"BUY", "BUY"},
      {"42", "42"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(words.translate(c.english), c.shown) << c.english;
  // A whole word's view stays good while the catalogue lives, and a pattern is filled in right
  // however many others came before it (the cache of filled ones is bounded and starts over).
  const std::string_view kept = words.translate("SHOP");
  for (int i = 0; i < 1000; ++i) EXPECT_EQ(words.translate("BUY " + std::to_string(i)), "ACHETER " + std::to_string(i));
  EXPECT_EQ(kept, "MAGASIN");
  EXPECT_EQ(words.translate("BUY 5"), "ACHETER 5");
}

TEST(TextCatalogue, RefusesBadFilesAndKeepsWhatItHad) {
  TextCatalogue words;
  std::string error;
  ASSERT_TRUE(words.parse("de", R"({"YES": "JA"})", &error));
  const struct {
    const char* json;
    const char* why;
  } bad[] = {
      {"[]", "not a JSON object of English text to translation"},
      {"{\"YES\": ", "not a JSON object of English text to translation"},
      {"{\"YES\": \"\xC3\"}", "not a JSON object of English text to translation"},
      {R"({"YES": 1})", "the translation of 'YES' is not a text"},
  };
  for (const auto& c : bad) {
    EXPECT_FALSE(words.parse("xx", c.json, &error)) << c.json;
    EXPECT_EQ(error, c.why);
  }
  EXPECT_EQ(words.language(), "de");
  EXPECT_EQ(words.translate("YES"), "JA");
}

TEST(TextCatalogue, ChoosesThePlayersFirstAvailableLanguage) {
  const std::vector<std::string> shipped = {"de", "en", "es", "fr"};
  const struct {
    std::vector<std::string> preferred;
    const char* chosen;
  } cases[] = {
      {{"de_AT"}, "de"},    {{"pt_BR", "fr-CA", "de"}, "fr"},
      {{"ES"}, "es"},       {{"de_DE.UTF-8"}, "de"},
      {{"sr@latin"}, "en"}, {{"ja", "zh"}, "en"},
      {{}, "en"},
  };
  for (const auto& c : cases) EXPECT_EQ(TextCatalogue::choose(c.preferred, shipped), c.chosen);
}

}  // namespace
}  // namespace egg
