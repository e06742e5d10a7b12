// Settings: built-in defaults under the data folder's file, the --settings file and the flags;
// headless runs naming no host; bad flags and named files stopping with the file (or flag) and key,
// a bad file in the data folder reported and its good values kept.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "app/headless_runner.hpp"
#include "app/options.hpp"
#include "platform/app/settings.hpp"
#include "platform/core/log.hpp"
#include "tests/support/env_override.hpp"
#include "tests/support/temp_folder.hpp"

namespace egg {
namespace {

using test::TempFolder;

// The temporary stream is destroyed at the end of the statement, which flushes and closes it, so
// the text can be read by the very next line. Opening truncates, so writing a path again replaces
// what it held. The parent folder must already exist, because a stream creates none.
void write(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

// Takes the flags by value so that a test can pass a braced list. The result is empty when the
// flags are refused, and the reason is then in `error`.
std::optional<RunOptions> parse(std::vector<std::string> args, std::string& error) { return parseOptions(args, error); }

// The per-user folders: the config folder's settings.json over the older one beside the data,
// the log in the state folder. A named data folder keeps all of it in itself.
TEST(Settings, PerUserFoldersReadTheConfigFolderOverTheDataFolder) {
  TempFolder home;
  test::EnvOverride env;
  env.set("HOME", home.path());
  // With one of these set in the environment of the test run, the folders would no longer hang
  // from HOME, and the paths expected below would not match.
  for (const char* v : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME"}) env.set(v, std::nullopt);
  const std::string data = home.file(".local/share/eggspire"), config = home.file(".config/eggspire");
  std::filesystem::create_directories(data);
  std::filesystem::create_directories(config);
  // The two files share only "storePackage", so that key shows which one wins. "adGameId" stands
  // only in the older file, and the faulty "webPage" only in the config folder's.
  write(data + "/settings.json", R"({"adGameId": "from-data", "storePackage": "org.data.game"})");
  write(config + "/settings.json", R"({"storePackage": "org.config.game", "webPage": 3})");

  // An empty folder name is what selects the per-user folders. The last argument says whether the
  // run is headless.
  const Settings s = resolveSettings({}, "", false);
  EXPECT_EQ(s.dataFolder, data);
  EXPECT_EQ(s.logFolder, home.file(".local/state/eggspire"));
  EXPECT_EQ(s.adGameId, "from-data") << "the older file is still read";
  EXPECT_EQ(s.storePackage, "org.config.game") << "the config folder's file wins";
  // The number 3 is refused and the older file has no "webPage", so the value falls all the way
  // back to the built-in default.
  EXPECT_EQ(s.webPage, Settings{}.webPage);
  EXPECT_NE(s.notice.find("settings file '" + config + "/settings.json': key 'webPage' must be a text value"),
            std::string::npos)
      << s.notice;

  TempFolder named;
  // HOME still points at the folder prepared above, so "org.config.game" would turn up here if the
  // per-user config were read for a named folder.
  const Settings own = resolveSettings({}, named.path(), false);
  EXPECT_EQ(own.logFolder, named.path());
  EXPECT_EQ(own.storePackage, Settings{}.storePackage) << "a named data folder reads no per-user config";
}

TEST(Settings, LaterLayersWinKeyByKey) {
  TempFolder data, elsewhere;
  // Each key is set in a different mix of layers: "adGameId" and "probeHost" here only,
  // "storePackage" here and in the named file, "webPage" in the named file and the flag. A layer
  // that replaced the whole set rather than single keys would lose the first two.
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

  // This folder holds mine.json but no settings.json. A file counts only under that name or when a
  // flag names it, and its absence from the data folder is no error.
  Settings none = resolveSettings({}, elsewhere.path(), false);
  EXPECT_EQ(none.adGameId, Settings{}.adGameId);
  EXPECT_EQ(none.probeHost, Settings{}.probeHost);
  // The built-in host is not empty, so the empty host a headless run gets in the next test cannot
  // be the default coming through.
  EXPECT_FALSE(none.probeHost.empty());
}

TEST(Settings, HeadlessRunsNameTheirHostThemselves) {
  TempFolder data, elsewhere;
  write(data.path() + "/settings.json",
        R"({"probeHost": "folder.test", "jsonLink": "https://folder.test/a.json", "adGameId": "kept"})");
  Settings s = resolveSettings({}, data.path(), true);
  EXPECT_EQ(s.probeHost, "") << "the player's own file sends a headless run nowhere";
  EXPECT_EQ(s.jsonLink, "");
  // The same file gives its link to a run that is not headless, so the empty values above come
  // from the headless rule and not from a refused value.
  EXPECT_EQ(resolveSettings({}, data.path(), false).jsonLink, "https://folder.test/a.json");
  EXPECT_EQ(s.adGameId, "kept");

  SettingsFlags flag;
  flag.values.probeHost = "127.0.0.1:9";
  flag.values.jsonLink = "http://127.0.0.1:9/r.json";
  EXPECT_EQ(resolveSettings(flag, data.path(), true).probeHost, "127.0.0.1:9");
  EXPECT_EQ(resolveSettings(flag, data.path(), true).jsonLink, "http://127.0.0.1:9/r.json");
  const std::string named = elsewhere.path() + "/probe.json";
  write(named,
        R"({"probeHost": "named.test", "jsonLink": "https://named.test/", "dataFolder": ")" + data.path() + R"("})");
  SettingsFlags file;
  file.file = named;
  // No folder is passed, so the data folder can come only from the named file. That folder's own
  // settings.json still names folder.test, yet the hosts are the named file's.
  Settings fromFile = resolveSettings(file, "", true);
  EXPECT_EQ(fromFile.probeHost, "named.test");
  EXPECT_EQ(fromFile.jsonLink, "https://named.test/");
  EXPECT_EQ(fromFile.dataFolder, data.path()) << "a named file may choose the data folder";
}

// The data folder's own file is the player's: a fault in it costs only the faulty values and
// is reported; the same file named with --settings stops the launch.
TEST(Settings, BadFilesInTheDataFolderAreReportedAndBadNamedFilesStop) {
  TempFolder data, elsewhere;
  // Each text is used twice, once as the data folder's file and once as a named file, and
  // `mustMention` has to appear in the notice and in the exception alike. Texts containing `)"`
  // need the raw string delimiter j, because a plain raw string would end there.
  struct Case {
    std::string text;
    const char* mustMention;
    // False where the text as a whole yields no object to take keys from. The 1e400 case is one of
    // these: the number is beyond the largest double, about 1.8e308, so parsing fails and the
    // valid "adGameId" before it is lost too.
    bool keepsAdGameId;  // the file's valid "adGameId": "kept" survives its fault
  } cases[] = {
      {"{\"probeHost\": ", "not valid JSON", false},
      {"[1, 2]", "JSON object", false},
      {R"({"adGameId": "kept", "probeHost": 1e400})", "not valid JSON", false},
      {R"({"probeHots": "x", "adGameId": "kept"})", "'probeHots'", true},
      {R"({"webPage": 3, "adGameId": "kept"})", "'webPage' must be a text value", true},
      {R"({"adGameId": "kept", "probeHost": ["a"]})", "'probeHost' must be a text value", true},
      {R"({"webPage": "http://plain.test/", "adGameId": "kept"})", "'webPage'", true},
      {R"j({"webPage": "javascript:alert(1)", "adGameId": "kept"})j", "'webPage'", true},
      {R"({"webPage": "file:///etc/passwd", "adGameId": "kept"})", "'webPage'", true},
      {R"({"storePackage": "com.game&id=1", "adGameId": "kept"})", "'storePackage'", true},
      {R"({"storePackage": "com.game;rm", "adGameId": "kept"})", "'storePackage'", true},
      {R"j({"storePackage": "$(id)", "adGameId": "kept"})j", "'storePackage'", true},
      {R"({"storePackage": "com.\"game", "adGameId": "kept"})", "'storePackage'", true},
      {R"({"probeHost": "https://host.test", "adGameId": "kept"})", "'probeHost'", true},
      {R"({"jsonLink": "file:///etc/passwd", "adGameId": "kept"})", "'jsonLink'", true},
      {R"({"jsonLink": "https://a.test/x y", "adGameId": "kept"})", "'jsonLink'", true},
      {R"({"dataFolder": "/tmp/elsewhere", "adGameId": "kept"})", "'dataFolder' cannot be set inside the data folder",
       true},
  };
  const Settings defaults;
  const std::string own = data.path() + "/settings.json";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    write(own, c.text);
    Settings s;
    // The settings are declared outside the macro because the checks below need them after the
    // assignment made inside it.
    ASSERT_NO_THROW(s = resolveSettings({}, data.path(), false));
    EXPECT_EQ(s.adGameId, c.keepsAdGameId ? "kept" : defaults.adGameId);
    // No text holds an acceptable value for these four keys, so the defaults must show through in
    // every case.
    EXPECT_EQ(s.probeHost, defaults.probeHost);
    EXPECT_EQ(s.storePackage, defaults.storePackage);
    EXPECT_EQ(s.webPage, defaults.webPage);
    EXPECT_EQ(s.jsonLink, defaults.jsonLink);
    EXPECT_EQ(s.dataFolder, data.path());
    EXPECT_NE(s.notice.find("settings file '" + own + "'"), std::string::npos) << s.notice;
    EXPECT_NE(s.notice.find(c.mustMention), std::string::npos) << s.notice;

    SettingsFlags named;
    named.file = elsewhere.path() + "/named.json";
    write(named.file, c.text);
    try {
      // The data folder passed here has no settings.json, so only the named file can cause the
      // exception. The "dataFolder" case is exempt from the failure below, since a named file may
      // choose the data folder and the call then returns normally.
      resolveSettings(named, elsewhere.path(), false);
      if (std::string(c.mustMention).find("dataFolder") == std::string::npos)
        ADD_FAILURE() << "a bad --settings file was accepted";
    } catch (const SettingsError& e) {
      const std::string m = e.what();
      EXPECT_NE(m.find(named.file), std::string::npos) << m;
      EXPECT_NE(m.find(c.mustMention), std::string::npos) << m;
    }
  }
  write(own, R"({"adGameId": "fine"})");
  EXPECT_EQ(resolveSettings({}, data.path(), false).notice, "") << "a good file leaves no notice";
  SettingsFlags missing;
  // A missing settings.json in the data folder is passed over, but a file asked for by name has to
  // exist.
  missing.file = data.path() + "/absent.json";
  EXPECT_THROW(resolveSettings(missing, data.path(), false), SettingsError);
}

TEST(Settings, OnlyRegularFilesOfAtMostAMebibyteAreRead) {
  TempFolder data, elsewhere;
  const std::string own = data.path() + "/settings.json";
  const struct {
    const char* what;
    // The ASSERT in the FIFO case needs a function returning void, and on failure it leaves only
    // that lambda, not the test.
    std::function<void(const std::string&)> make;
    // A string rather than a literal because the last case computes its text. Two bytes of "{}"
    // and a limit's worth of spaces make the limit plus 2, so 1048578 for a mebibyte. The content
    // is valid JSON, which leaves size as the only ground for refusal.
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
    // The previous case left a different kind of entry at this path. A folder in the way would
    // make mkfifo fail, and opening a leftover FIFO for writing would block. On the first round
    // there is nothing to remove, which is not an error.
    std::filesystem::remove_all(own);
    c.make(own);
    const std::string expected = "settings file '" + own + "': cannot be read: " + c.mustMention;
    Settings s;
    ASSERT_NO_THROW(s = resolveSettings({}, data.path(), false));
    EXPECT_NE(s.notice.find(expected + "; the file is ignored"), std::string::npos) << s.notice;
    EXPECT_EQ(s.adGameId, Settings{}.adGameId);
    SettingsFlags named;
    // The same path is now given by name while another folder serves as the data folder, so the
    // one fault that was a notice above becomes an exception.
    named.file = own;
    try {
      resolveSettings(named, elsewhere.path(), false);
      ADD_FAILURE() << "read";
    } catch (const SettingsError& e) {
      EXPECT_NE(std::string(e.what()).find(expected), std::string::npos) << e.what();
    }
  }
  SettingsFlags endless;
  // A device reports a size of 0, so a check of the reported size alone would let it through.
  endless.file = "/dev/zero";  // read to its end, it never ends
  EXPECT_THROW(resolveSettings(endless, elsewhere.path(), false), SettingsError);

  // A mebibyte exactly is still a settings file.
  std::filesystem::remove_all(own);
  const std::string value = R"({"adGameId": "padded"})";
  // The object takes 22 bytes and newlines fill the rest up to the limit. JSON allows whitespace
  // after the value, so the padding changes only the size.
  write(own, value + std::string(Settings::kMaxFileBytes - value.size(), '\n'));
  EXPECT_EQ(resolveSettings({}, data.path(), false).adGameId, "padded");
}

TEST(Settings, ControlCharactersInValuesAndNamesAreShownEscaped) {
  TempFolder data;
  // The file receives the six characters of a JSON escape, not a raw byte. The text is therefore
  // valid JSON, and the control character exists only once the value has been decoded.
  write(data.path() + "/settings.json", "{\"adGameId\": \"a\\u001b[2Jb\"}");
  const Settings s = resolveSettings({}, data.path(), false);
  EXPECT_EQ(s.adGameId, Settings{}.adGameId) << "a control character was taken";
  EXPECT_NE(s.notice.find("'a\\x1B[2Jb' holds a control character"), std::string::npos) << s.notice;
  // A raw escape byte followed by "[2J" would clear the terminal the notice is printed on.
  EXPECT_EQ(s.notice.find('\x1B'), std::string::npos) << s.notice;
  // The JSON parser quotes the bytes it stopped at; a lone C1 byte is shown, not sent.
  write(data.path() + "/settings.json",
        "{\"adGameId\": \"a\x9B"
        "2J");
  // The literal above is split in two because a hex escape takes in every hex digit that follows:
  // unsplit, the 2 would join 9B and make a value too large for a char.
  const Settings broken = resolveSettings({}, data.path(), false);
  EXPECT_NE(broken.notice.find("not valid JSON"), std::string::npos) << broken.notice;
  EXPECT_NE(broken.notice.find("\\x9B"), std::string::npos) << broken.notice;
  EXPECT_EQ(broken.notice.find('\x9B'), std::string::npos) << broken.notice;
  std::string error;
  // No split is needed in this literal, since y is not a hex digit and ends the escape.
  EXPECT_FALSE(parse({"--headless", "--ad-game-id", "x\x07y"}, error));
  EXPECT_EQ(error, "--ad-game-id: 'x\\x07y' holds a control character");
  SettingsFlags named;
  // A line break is legal in a file name, so the name needs the same escaping as a value, or the
  // message would be broken over two lines.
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
                  "--web-page", "https://maker.test/", "--json-link", "http://127.0.0.1:8/r.json", "--ad", "skipped"},
                 error);
  ASSERT_TRUE(o) << error;
  EXPECT_EQ(o->adScript, AdScript::Skipped);
  TempFolder data;
  // The folder is new and empty, so the values checked below can come only from the flags.
  o->dataFolder = data.path();
  o->seconds = 0;
  HeadlessRun run(*o);
  const Settings& s = run.engine().settings();
  // Compares addresses, not contents: the engine and the session must refer to one settings
  // object, so the two cannot drift apart.
  EXPECT_EQ(&s, &run.session().settings);
  EXPECT_EQ(s.probeHost, "127.0.0.1:8");
  EXPECT_EQ(s.adGameId, "g-1");
  EXPECT_EQ(s.storePackage, "org.a.b");
  EXPECT_EQ(s.webPage, "https://maker.test/");
  EXPECT_EQ(s.jsonLink, "http://127.0.0.1:8/r.json");
  EXPECT_EQ(s.dataFolder, data.path());
}

TEST(Settings, BadFlagsAndFilesStopTheLaunchWithTheirName) {
  // The last two cases are not bad values. "completed" is refused for want of --headless, which is
  // what the error must name, and --settings stands last with no file after it.
  struct Case {
    std::vector<std::string> args;
    const char* mustMention;
  } cases[] = {
      {{"--headless", "--web-page", "ftp://x"}, "--web-page"},
      {{"--headless", "--store-package", "a b"}, "--store-package"},
      {{"--headless", "--probe-host", "http://h"}, "--probe-host"},
      {{"--headless", "--json-link", "javascript:x"}, "--json-link"},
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
  // The final entry ends in a space because "--ad" alone would also be found inside
  // "--ad-game-id".
  for (const char* flag :
       {"--settings", "--probe-host", "--ad-game-id", "--store-package", "--web-page", "--json-link", "--ad "})
    EXPECT_NE(help.find(flag), std::string::npos) << flag;

  TempFolder data, elsewhere;
  const std::string own = data.path() + "/settings.json";
  write(own, R"({"webPage": 3, "adGameId": "kept"})");
  RunOptions o;
  o.headless = true;
  o.dataFolder = data.path();
  {
    // The enclosing braces end this run before the next one is constructed.
    HeadlessRun run(o);
    EXPECT_EQ(run.session().settings.adGameId, "kept");
    // Path and key must stand on the same log line. The path lies in this test's own temporary
    // folder, so lines kept from other tests do not match.
    bool logged = false;
    for (const std::string& line : Log::instance().lines())
      logged = logged || (line.find(own) != std::string::npos && line.find("'webPage'") != std::string::npos);
    EXPECT_TRUE(logged) << "the data folder's bad value reached no log line";
  }
  o.settings.file = elsewhere.path() + "/named.json";
  write(o.settings.file, R"({"webPage": 3, "adGameId": "kept"})");
  try {
    // The data folder still holds its own faulty file, so the message has to say "named.json" to
    // show which of the two stopped the launch. The exception comes from the constructor, before
    // anything is run.
    HeadlessRun run(o);
    ADD_FAILURE() << "a bad --settings file started the game";
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("named.json"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("'webPage'"), std::string::npos) << e.what();
  }
}

// `messages` holds what the program wrote to standard error, and `code` is -1 when the command did
// not exit normally.
struct Exit {
  int code;
  std::string messages;
};

Exit runBinary(const std::string& args) {
  // The order of the redirections matters: standard error is first pointed at the pipe, then
  // standard output is discarded. Swapped, both would be discarded. The arguments go to the shell
  // unquoted, so paths in them must hold no spaces or shell characters. A run that hangs is ended
  // after 60 seconds and gives timeout's code 124.
  FILE* p = popen(("timeout 60 " + std::string(EGGSPIRE_BINARY) + " " + args + " 2>&1 >/dev/null").c_str(), "r");
  std::string out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  // The loop above has read the pipe to its end, so the program cannot be stuck on a full pipe
  // while this waits for it.
  const int status = pclose(p);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

TEST(Settings, TheGameRunsPastABadDataFolderFileButNotPastABadNamedOne) {
  TempFolder data, bad, elsewhere;
  const std::string text = R"({"storePackage": "com.game;rm -rf", "adGameId": "kept"})";
  write(data.path() + "/settings.json", text);
  // A folder takes the place of the settings file, so this run meets an unreadable entry rather
  // than a bad value.
  std::filesystem::create_directory(bad.path() + "/settings.json");
  const std::string named = elsewhere.path() + "/named.json";
  write(named, text);

  const Exit played = runBinary("--headless --seconds 0 --data-dir " + data.path());
  EXPECT_EQ(played.code, 0) << played.messages;
  EXPECT_NE(played.messages.find("settings file '" + data.path() + "/settings.json': key 'storePackage'"),
            std::string::npos)
      << played.messages;
  const Exit folder = runBinary("--headless --seconds 0 --data-dir " + bad.path());
  EXPECT_EQ(folder.code, 0) << folder.messages;
  EXPECT_NE(folder.messages.find("not a regular file: a folder; the file is ignored"), std::string::npos)
      << folder.messages;

  // The data folder here has no settings.json, and the named file holds the very text that let the
  // first run end with 0. Only the way the file was reached makes the code 2.
  const Exit stopped = runBinary("--headless --seconds 0 --data-dir " + elsewhere.path() + " --settings " + named);
  EXPECT_EQ(stopped.code, 2) << stopped.messages;
  EXPECT_NE(stopped.messages.find("eggspire: settings file '" + named + "': key 'storePackage'"), std::string::npos)
      << stopped.messages;
}

}  // namespace
}  // namespace egg
