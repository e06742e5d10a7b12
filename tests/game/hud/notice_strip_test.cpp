// The strip that tells the player about their data, on the real scene: a faulty settings.json in
// the data folder and a preference store that cannot write each show their message until tapped
// or timed out; the store's message goes when it can write again and comes back with a new fault.
#include "game/hud/notice_strip.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <stdexcept>
#include <string>

#include "game/services/preference_keys.hpp"
#include "platform/core/game_object.hpp"
#include "platform/data/asset_folder.hpp"
#include "platform/gl/font_atlas.hpp"
#include "platform/store/preference_store.hpp"
#include "platform/ui/ui_layout.hpp"
#include "platform/ui/ui_pointer.hpp"
#include "platform/ui/ui_widgets.hpp"
#include "tests/support/game_harness.hpp"

namespace egg {
namespace {

using test::GameHarness;

// Scene path of the strip, used both to read its visibility and to tap it.
constexpr const char* kStrip = "Canvas/Notices/Strip";

// The settings file and the language have to be in place before start(), so they are constructor
// arguments. An empty settingsFile writes no file at all.
struct NoticeScene {
  GameHarness h;
  NoticeStrip* notices = nullptr;

  explicit NoticeScene(const std::string& settingsFile = "", const std::string& language = "") {
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the game starts.
    if (!settingsFile.empty()) std::ofstream(h.data.file("settings.json")) << settingsFile;
    h.options.language = language;
    h.start().frames(1);
    notices = &h.one<NoticeStrip>();
  }
  bool shown() { return h.scene().findByPath(kStrip)->activeInHierarchy(); }
  // The text as drawn, with the wrapping's line breaks in it, while notices->showing() gives the
  // message unbroken. A search here for several words works only if no break falls between them.
  std::string label() { return h.scene().findByPath("Canvas/Notices/Strip/Label")->getComponent<Text>()->text; }
};

// Another program holding the database's write lock, as a stuck writer would.
struct WriteLock {
  sqlite3* db = nullptr;
  explicit WriteLock(const std::string& path) {
    // BEGIN IMMEDIATE takes the write lock at once. A plain BEGIN would wait for the first write
    // and leave the store free to save.
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK || sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr))
      throw std::runtime_error("cannot lock " + path);
  }
  ~WriteLock() { release(); }
  // Can be called early by a test and again by the destructor: the null db makes the second call
  // do nothing.
  void release() {
    if (!db) return;
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    db = nullptr;
  }
};

TEST(NoticeStrip, NothingToSayShowsNothing) {
  NoticeScene s;
  s.h.advance(1.0);
  EXPECT_FALSE(s.shown());
  EXPECT_TRUE(s.notices->messages().empty());
}

// One faulty file: name becomes the test's name, so it may hold only letters, digits and
// underscores, and says is a phrase the label must contain.
struct SettingsCase {
  const char* name;
  const char* file;
  const char* says;
};

class BadSettingsFile : public ::testing::TestWithParam<SettingsCase> {};

TEST_P(BadSettingsFile, IsToldUntilTappedAway) {
  NoticeScene s(GetParam().file);
  ASSERT_TRUE(s.shown());
  EXPECT_NE(s.label().find(GetParam().says), std::string::npos) << s.label();
  EXPECT_NE(s.label().find("eggspire.log"), std::string::npos) << s.label();
  std::string why;
  ASSERT_TRUE(uiClickObject(s.h.scene(), kStrip, &why)) << why;
  // No frame runs between the tap and this check, so the click itself has to hide the strip.
  EXPECT_FALSE(s.shown());
  // Waits past the full display time, so a message that came back after the tap would be caught.
  s.h.advance(NoticeStrip::kShowSeconds + 1);
  EXPECT_FALSE(s.shown());  // gone for the session
}

TEST_P(BadSettingsFile, IsToldForItsTimeThenGoes) {
  NoticeScene s(GetParam().file);
  // Looks half a second before the end of the display time and then half a second after it, so the
  // check does not hang on the exact frame.
  s.h.advance(NoticeStrip::kShowSeconds - 0.5);
  EXPECT_TRUE(s.shown());
  s.h.advance(1.0);
  EXPECT_FALSE(s.shown());
}

// A file that cannot be parsed counts as one fault, while in a readable file each bad key counts:
// probeHost as a number and webPage as a file address make two.
INSTANTIATE_TEST_SUITE_P(
    Faults, BadSettingsFile,
    ::testing::Values(SettingsCase{"NotJson", "{ not json", "has 1 fault"},
                      SettingsCase{"TwoBadKeys", R"({"probeHost": 5, "webPage": "file:///etc"})", "has 2 faults"},
                      SettingsCase{"UnknownKey", R"({"colour": "red"})", "has 1 fault"}),
    [](const auto& info) { return std::string(info.param.name); });

// Goes through three separate lock and failure rounds: the first ends by the store recovering, the
// second is tapped away, and the third must show again although the second was dismissed.
TEST(NoticeStrip, UnsavedProgressIsToldWhileItLastsAndAgainAtTheNextFault) {
  NoticeScene s;
  PreferenceStore& prefs = s.h.engine().prefs();
  WriteLock lock(s.h.data.file("preferences.db"));
  prefs.setInt(prefkey::PlayerCurrentCoins, 7);
  prefs.flush();  // the store would otherwise try within a tenth of a second
  ASSERT_FALSE(prefs.storageNotice().empty());
  s.h.frames(1);
  ASSERT_TRUE(s.shown());
  // Compared through showing(), because the label holds the same message with line breaks added.
  EXPECT_EQ(s.notices->showing(), prefs.storageNotice());
  EXPECT_NE(s.label().find("locked"), std::string::npos) << s.label();
  EXPECT_NE(s.label().find('\n'), std::string::npos);  // wrapped to the strip's width

  lock.release();
  // The flush has to succeed for the store to drop its notice; releasing the lock alone saves
  // nothing. The strip then follows in the next frame.
  ASSERT_TRUE(prefs.flush());
  s.h.frames(1);
  EXPECT_FALSE(s.shown());

  // Tapped away, then the store fails again: a new fault is told again.
  WriteLock again(s.h.data.file("preferences.db"));
  prefs.setInt(prefkey::PlayerCurrentCoins, 8);
  prefs.flush();
  s.h.frames(1);
  ASSERT_TRUE(s.shown());
  std::string why;
  ASSERT_TRUE(uiClickObject(s.h.scene(), kStrip, &why)) << why;
  // The lock is still held here, so this is the same fault going on, and a dismissed message must
  // not return for it.
  s.h.frames(2);
  EXPECT_FALSE(s.shown());
  again.release();
  ASSERT_TRUE(prefs.flush());
  // Gives the strip a frame with the store healthy, which separates the dismissed fault from the
  // next one.
  s.h.frames(1);
  WriteLock third(s.h.data.file("preferences.db"));
  prefs.setInt(prefkey::PlayerCurrentCoins, 9);
  prefs.flush();
  s.h.frames(1);
  EXPECT_TRUE(s.shown());
}

// Both faults are pending at once, and the strip tells them one at a time: tapping the settings
// message away brings up the storage message in the next frame.
TEST(NoticeStrip, SettingsFaultShowsFirstThenTheStorageFault) {
  NoticeScene s("{ not json");
  // Declared after the scene, so it is destroyed first and the database is unlocked before the
  // harness is torn down.
  WriteLock lock(s.h.data.file("preferences.db"));
  s.h.engine().prefs().setInt(prefkey::PlayerCurrentCoins, 7);
  s.h.engine().prefs().flush();
  s.h.frames(1);
  ASSERT_TRUE(s.shown());
  EXPECT_NE(s.label().find("settings.json"), std::string::npos);
  std::string why;
  ASSERT_TRUE(uiClickObject(s.h.scene(), kStrip, &why)) << why;
  s.h.frames(1);
  ASSERT_TRUE(s.shown());
  EXPECT_EQ(s.notices->showing(), s.h.engine().prefs().storageNotice());
}

// The width is the longest line allowed, counted in characters of text and not in canvas units.
struct WrapCase {
  const char* text;
  size_t width;
  const char* wrapped;
};

// The notice is in the player's language, one fault or more, and its lines fit the strip.
struct LanguageCase {
  const char* language;
  const char* file;
  const char* says;
};

// French and Spanish each occur twice, so the generated test names append the case's index to stay
// unique.
class BadSettingsFileInALanguage : public ::testing::TestWithParam<LanguageCase> {};

TEST_P(BadSettingsFileInALanguage, IsToldInThePlayersWordsWithinTheStrip) {
  NoticeScene s(GetParam().file, GetParam().language);
  ASSERT_TRUE(s.shown());
  const std::string shown = s.label();
  EXPECT_NE(shown.find(GetParam().says), std::string::npos) << shown;
  EXPECT_NE(shown.find("eggspire.log"), std::string::npos) << shown;
  // The test loads the UI font itself to measure the label's text, which shows whether the
  // character-based wrapping really fits the box in canvas units.
  FontAtlas font;
  std::string error;
  ASSERT_TRUE(font.load(assetPath(builtInAssetFolder(), kUiFontAsset), &error)) << error;
  GameObject& label = *s.h.scene().findByPath("Canvas/Notices/Strip/Label");
  std::vector<GlyphQuad> quads;
  // Measures the text with its line breaks already in, at the label's own font size. Only the
  // returned size matters; the quads are a required output.
  const vec2 size = font.layout(shown, label.getComponent<Text>()->fontSize, quads);
  const UiRect box = uiRect(label);
  // Two units of slack are allowed in each direction.
  EXPECT_LE(size.x, box.size.x + 2.f) << shown;
  EXPECT_LE(size.y, box.size.y + 2.f) << shown;
}

// French sets its colon apart with a no-break space, so a line never starts with it.
INSTANTIATE_TEST_SUITE_P(
    Languages, BadSettingsFileInALanguage,
    ::testing::Values(
        LanguageCase{"en", "{ not json", "has 1 fault:"}, LanguageCase{"de", "{ not json", "hat 1 Fehler"},
        LanguageCase{"fr", R"({"probeHost": 5, "webPage": "file:///etc"})", "a 2 erreurs"},
        LanguageCase{"es", R"({"probeHost": 5, "webPage": "file:///etc"})", "tiene 2 errores"},
        LanguageCase{"fr", "{ not json", "a 1 erreur\u00a0:"}, LanguageCase{"es", "{ not json", "tiene 1 error:"}),
    [](const auto& info) { return std::string(info.param.language) + "_" + std::to_string(info.index); });

// "one two" is exactly 7 long, so it fits a width of 7, and a width of 8 still has no room for
// "three". Runs of spaces shrink to one, and a word longer than the width stays whole on its own
// line.
TEST(WrapWords, BreaksAtSpacesWithinTheWidth) {
  const WrapCase cases[] = {
      {"", 10, ""},
      {"short", 10, "short"},
      {"one two three", 7, "one two\nthree"},
      {"one two three", 8, "one two\nthree"},
      {"a  doubled   space", 20, "a doubled space"},
      {"unbreakablewordhere ok", 5, "unbreakablewordhere\nok"},
      {"ab cd ef", 2, "ab\ncd\nef"},
  };
  for (const WrapCase& c : cases) EXPECT_EQ(wrapWords(c.text, c.width), c.wrapped) << c.text << " / " << c.width;
}

}  // namespace
}  // namespace egg
