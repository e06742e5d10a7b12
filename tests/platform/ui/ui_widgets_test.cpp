// A text's translation as the canvas draws it: kept per text, looked up again when the text or
// the catalogue's words change.
#include <gtest/gtest.h>

#include <string>

#include "platform/ui/text_catalogue.hpp"
#include "platform/ui/ui_widgets.hpp"

namespace egg {
namespace {

class TextTranslation : public ::testing::Test {
protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(words.parse("fr", R"({"PLAY": "JOUER", "BUY {n}": "ACHETER {n}"})", &error)) << error;
  }
  TextCatalogue words;
  Text label;
};

TEST_F(TextTranslation, FollowsTheTextAndKeepsItsOwnCopyOfAFilledInPattern) {
  label.text = "PLAY";
  EXPECT_EQ(label.translated(&words), "JOUER");
  label.text = "BUY 40";
  EXPECT_EQ(label.translated(&words), "ACHETER 40");
  // Other texts looked up meanwhile (the catalogue's cache of filled-in patterns turns over).
  for (int i = 0; i < 600; ++i) words.translate("BUY " + std::to_string(i));
  EXPECT_EQ(label.translated(&words), "ACHETER 40");
  label.show("BUY 41");
  EXPECT_EQ(label.translated(&words), "ACHETER 41");
  label.text = "NOT LISTED";
  EXPECT_EQ(label.translated(&words), "NOT LISTED");
  EXPECT_EQ(label.translated(nullptr), "NOT LISTED") << "without a catalogue: as written";
}

TEST_F(TextTranslation, ALanguageChangeOrAnotherCatalogueTranslatesAgain) {
  label.text = "PLAY";
  ASSERT_EQ(label.translated(&words), "JOUER");
  std::string error;
  ASSERT_TRUE(words.parse("de", R"({"PLAY": "SPIELEN"})", &error)) << error;
  EXPECT_EQ(label.translated(&words), "SPIELEN") << "the same catalogue, new words";
  ASSERT_FALSE(words.parse("xx", "not json", &error));
  EXPECT_EQ(label.translated(&words), "SPIELEN") << "a refused file changes no words";
  TextCatalogue spanish;
  ASSERT_TRUE(spanish.parse("es", R"({"PLAY": "JUGAR"})", &error)) << error;
  EXPECT_EQ(label.translated(&spanish), "JUGAR");
  const TextCatalogue english;
  EXPECT_EQ(label.translated(&english), "PLAY");
  EXPECT_EQ(label.translated(&words), "SPIELEN");
}

}  // namespace
}  // namespace egg
