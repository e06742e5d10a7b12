// Settings: built-in defaults under the data folder's file, the --settings file and the flags;
// headless runs naming no host; bad files and flags stopping with the file (or flag) and key.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "app/headless_runner.hpp"
#include "app/options.hpp"
#include "platform/app/settings.hpp"
#include "tests/support/temp_folder.hpp"

namespace egg {
namespace {

using test::TempFolder;

void write(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

std::optional<RunOptions> parse(std::vector<std::string> args, std::string& error) { return parseOptions(args, error); }

TEST(Settings, LaterLayersWinKeyByKey) {
  TempFolder data, elsewhere;
  write(data.path() + "/settings.json",
        R"({"adGameId": "from-folder", "storePackage": "org.folder.game", "probeHost": "folder.test"})");
  const std::string named = elsewhere.path() + "/mine.json";
  write(named, R"({"storePackage": "org.named.game", "webPage": "https://named.test/"})");
  SettingsFlags flags;
  flags.file = named;
  flags.values.webPage = "https://flag.test/";

  Settings played = resolveSettings(flags, data.path(), false);
  EXPECT_EQ(played.dataFolder, data.path());
  EXPECT_EQ(played.adGameId, "from-folder");
  EXPECT_EQ(played.probeHost, "folder.test");
  EXPECT_EQ(played.storePackage, "org.named.game");
  EXPECT_EQ(played.webPage, "https://flag.test/");

  Settings none = resolveSettings({}, elsewhere.path(), false);
  EXPECT_EQ(none.adGameId, Settings{}.adGameId);
  EXPECT_EQ(none.probeHost, Settings{}.probeHost);
  EXPECT_FALSE(none.probeHost.empty());
}

TEST(Settings, HeadlessRunsNameTheirHostThemselves) {
  TempFolder data, elsewhere;
  write(data.path() + "/settings.json", R"({"probeHost": "folder.test", "adGameId": "kept"})");
  Settings s = resolveSettings({}, data.path(), true);
  EXPECT_EQ(s.probeHost, "") << "the player's own file sends a headless run nowhere";
  EXPECT_EQ(s.adGameId, "kept");

  SettingsFlags flag;
  flag.values.probeHost = "127.0.0.1:9";
  EXPECT_EQ(resolveSettings(flag, data.path(), true).probeHost, "127.0.0.1:9");
  const std::string named = elsewhere.path() + "/probe.json";
  write(named, R"({"probeHost": "named.test", "dataFolder": ")" + data.path() + R"("})");
  SettingsFlags file;
  file.file = named;
  Settings fromFile = resolveSettings(file, "", true);
  EXPECT_EQ(fromFile.probeHost, "named.test");
  EXPECT_EQ(fromFile.dataFolder, data.path()) << "a named file may choose the data folder";
}

TEST(Settings, BadFilesNameTheFileAndTheKey) {
  TempFolder data;
  struct Case {
    const char* text;
    const char* mustMention;
  } cases[] = {
      {"{\"probeHost\": ", "not valid JSON"},
      {"[1, 2]", "JSON object"},
      {R"({"probeHots": "x"})", "'probeHots'"},
      {R"({"adGameId": 7})", "'adGameId' must be a text value"},
      {R"({"webPage": "http://plain.test/"})", "'webPage'"},
      {R"({"storePackage": "com.game&x=1"})", "'storePackage'"},
      {R"({"probeHost": "https://host.test"})", "'probeHost'"},
      {R"({"dataFolder": "/tmp/elsewhere"})", "'dataFolder' cannot be set inside the data folder"},
  };
  const std::string path = data.path() + "/settings.json";
  for (const Case& c : cases) {
    write(path, c.text);
    try {
      resolveSettings({}, data.path(), false);
      ADD_FAILURE() << c.text << " was accepted";
    } catch (const SettingsError& e) {
      const std::string m = e.what();
      EXPECT_NE(m.find(path), std::string::npos) << m;
      EXPECT_NE(m.find(c.mustMention), std::string::npos) << m;
    }
  }
  SettingsFlags missing;
  missing.file = data.path() + "/absent.json";
  EXPECT_THROW(resolveSettings(missing, data.path(), false), SettingsError);
}

TEST(Settings, OnlyRegularFilesOfAtMostAMebibyteAreRead) {
  TempFolder data, elsewhere;
  const std::string own = data.path() + "/settings.json";
  const struct {
    const char* what;
    std::function<void(const std::string&)> make;
    std::string mustMention;
  } cases[] = {
      {"a folder", [](const std::string& p) { std::filesystem::create_directory(p); }, "not a regular file: a folder"},
      // Opened as a file, a FIFO would hold the launch until something wrote to it.
      {"a FIFO", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, "not a regular file: a FIFO"},
      {"too large", [](const std::string& p) { write(p, "{}" + std::string(Settings::kMaxFileBytes, ' ')); },
       std::to_string(Settings::kMaxFileBytes + 2) + " bytes, larger than the " +
           std::to_string(Settings::kMaxFileBytes) + "-byte limit"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(own);
    c.make(own);
    try {
      resolveSettings({}, data.path(), false);
      ADD_FAILURE() << "read";
    } catch (const SettingsError& e) {
      const std::string m = e.what();
      EXPECT_NE(m.find("settings file '" + own + "': cannot be read: " + c.mustMention), std::string::npos) << m;
    }
  }
  SettingsFlags endless;
  endless.file = "/dev/zero";  // read to its end, it never ends
  EXPECT_THROW(resolveSettings(endless, elsewhere.path(), false), SettingsError);

  // A mebibyte exactly is still a settings file.
  std::filesystem::remove_all(own);
  const std::string value = R"({"adGameId": "padded"})";
  write(own, value + std::string(Settings::kMaxFileBytes - value.size(), '\n'));
  EXPECT_EQ(resolveSettings({}, data.path(), false).adGameId, "padded");
}

TEST(Settings, ControlCharactersInValuesAndNamesAreShownEscaped) {
  TempFolder data;
  write(data.path() + "/settings.json", "{\"adGameId\": \"a\\u001b[2Jb\"}");
  try {
    resolveSettings({}, data.path(), false);
    ADD_FAILURE() << "a control character was taken";
  } catch (const SettingsError& e) {
    const std::string m = e.what();
    EXPECT_NE(m.find("'a\\x1B[2Jb' holds a control character"), std::string::npos) << m;
    EXPECT_EQ(m.find('\x1B'), std::string::npos) << m;
  }
  std::string error;
  EXPECT_FALSE(parse({"--headless", "--ad-game-id", "x\x07y"}, error));
  EXPECT_EQ(error, "--ad-game-id: 'x\\x07y' holds a control character");
  SettingsFlags named;
  named.file = data.path() + "/new\nline.json";
  try {
    resolveSettings(named, data.path(), false);
    ADD_FAILURE() << "a missing file was read";
  } catch (const SettingsError& e) {
    EXPECT_NE(std::string(e.what()).find("/new\\x0Aline.json': cannot be read"), std::string::npos) << e.what();
  }
}

TEST(Settings, FlagsReachTheGameThroughTheEngine) {
  std::string error;
  auto o = parse({"--headless", "--probe-host", "127.0.0.1:8", "--ad-game-id", "g-1", "--store-package", "org.a.b",
                  "--web-page", "https://maker.test/", "--ad", "skipped"},
                 error);
  ASSERT_TRUE(o) << error;
  EXPECT_EQ(o->adScript, AdScript::Skipped);
  TempFolder data;
  o->dataFolder = data.path();
  o->seconds = 0;
  HeadlessRun run(*o);
  const Settings& s = run.engine().settings();
  EXPECT_EQ(&s, &run.session().settings);
  EXPECT_EQ(s.probeHost, "127.0.0.1:8");
  EXPECT_EQ(s.adGameId, "g-1");
  EXPECT_EQ(s.storePackage, "org.a.b");
  EXPECT_EQ(s.webPage, "https://maker.test/");
  EXPECT_EQ(s.dataFolder, data.path());
}

TEST(Settings, BadFlagsAndFilesStopTheLaunchWithTheirName) {
  struct Case {
    std::vector<std::string> args;
    const char* mustMention;
  } cases[] = {
      {{"--headless", "--web-page", "ftp://x"}, "--web-page"},
      {{"--headless", "--store-package", "a b"}, "--store-package"},
      {{"--headless", "--probe-host", "http://h"}, "--probe-host"},
      {{"--headless", "--ad", "maybe"}, "--ad"},
      {{"--ad", "completed"}, "--headless"},
      {{"--headless", "--settings"}, "--settings"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(parse(c.args, error)) << c.args.back();
    EXPECT_NE(error.find(c.mustMention), std::string::npos) << error;
  }
  const std::string help = usageText();
  for (const char* flag : {"--settings", "--probe-host", "--ad-game-id", "--store-package", "--web-page", "--ad "})
    EXPECT_NE(help.find(flag), std::string::npos) << flag;

  TempFolder data;
  write(data.path() + "/settings.json", R"({"webPage": 3})");
  RunOptions o;
  o.headless = true;
  o.dataFolder = data.path();
  try {
    HeadlessRun run(o);
    ADD_FAILURE() << "a bad settings file started the game";
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("settings.json"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("'webPage'"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace egg
