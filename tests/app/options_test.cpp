// The headless runner as a player or a script starts it: flags, exit codes, report and trace.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "app/options.hpp"
#include "tests/support/game_harness.hpp"

namespace egg {
namespace {

// Starts the built binary through a shell, or hands arguments straight to parseOptions, and checks
// exit codes, messages, the JSON report and the trace. runGame and runForMessages both end in a
// Result, the first with what the binary wrote to stdout, the second with what it wrote to stderr.
// Runs that play the game get a temporary data folder, so that tests share no state through it.
// The last test starts a copy with posix_spawn instead, because it must go on while a second one
// is tried.
struct Result {
  // -1 stands for a child that did not exit normally; no test here expects it.
  int code;
  std::string out;
};

// args goes into the shell command unquoted: spaces split it, so a path with a space in it would
// fall apart. stderrTo lands right after "2>", so "&1" sends the messages into the same pipe as
// stdout. By default they are dropped, which leaves stdout clean enough to parse as JSON.
Result runGame(const std::string& args, const char* stderrTo = "/dev/null") {
  std::string cmd = std::string(EGGSPIRE_BINARY) + " " + args + " 2>" + stderrTo;
  FILE* p = popen(cmd.c_str(), "r");
  std::string out;
  std::array<char, 4096> buf{};
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
  // pclose waits for the child and returns a wait status, not an exit code, hence the macros
  // below. The pipe is read to its end first, so the child is never cut off while writing.
  int status = pclose(p);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

// The table is refused by parseOptions itself. The later --call values are well formed and name a
// class or method that does not fit the scene, so they are tried on the binary, which must also
// exit with 2.
TEST(CommandLine, BadFlagsAndValuesStopWithExitCodeTwo) {
  const char* bad[] = {"--headless --seconds",        "--headless --seconds -1",
                       "--headless --dt 0",           "--headless --dt abc",
                       "--headless --seed x",         "--headless --call 1:LevelManager",
                       "--headless --call x:A.B",     "--headless --tap",
                       "--headless --frobnicate",     "--headless --scene ../etc",
                       "--headless --trace only-file"};
  for (const char* args : bad) {
    std::string err;
    std::vector<std::string> v;
    std::string s = args;
    // Splits at single spaces. For "--headless --tap", sp is 10 and the next word starts at 11;
    // there find gives npos, and npos - i is long enough for substr to take the rest. The break
    // must come before sp + 1, which would wrap to 0 and start over.
    for (size_t i = 0; i < s.size();) {
      size_t sp = s.find(' ', i);
      v.push_back(s.substr(i, sp - i));
      if (sp == std::string::npos) break;
      i = sp + 1;
    }
    EXPECT_FALSE(parseOptions(v, err)) << args;
    EXPECT_FALSE(err.empty()) << args;
  }
  test::TempFolder data;
  EXPECT_EQ(runGame("--headless --frobnicate").code, 2);
  EXPECT_EQ(runGame("--headless --seconds 1 --data-dir " + data.path() + " --call 0.5:NoSuchClass.Go").code, 2);
  EXPECT_EQ(runGame("--headless --seconds 1 --data-dir " + data.path() + " --call 0.5:LevelManager.NoSuchMethod").code,
            2);
  // TowerMovement has twelve instances: a call to it names no single component.
  EXPECT_EQ(
      runGame("--headless --seconds 1 --data-dir " + data.path() + " --call 0.5:TowerMovement.SpawnAndDestroy").code,
      2);
}

// Runs the binary with exactly these arguments (no shell word splitting) and keeps its messages.
Result runForMessages(const std::vector<std::string>& args) {
  std::string cmd = std::string(EGGSPIRE_BINARY);
  for (const std::string& a : args) {
    cmd += " '";
    // Single quotes keep everything literal but a single quote, so that one is written as close,
    // escaped quote, reopen: it's becomes 'it'\''s'. Empty arguments, line breaks and escape bytes
    // reach the binary unchanged this way.
    for (char c : a) cmd += c == '\'' ? std::string("'\\''") : std::string(1, c);
    cmd += "'";
  }
  // A guard, not a measure: a value that made the run endless would otherwise hang the suite.
  cmd = "timeout 60 " + cmd + " 2>&1 >/dev/null";
  // The order of the redirections matters: stderr is first pointed at the pipe, then stdout is
  // dropped. The other way round both would be lost. If the time runs out, timeout exits with 124,
  // which fails a test that expects 2.
  FILE* p = popen(cmd.c_str(), "r");
  std::string out;
  std::array<char, 4096> buf{};
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
  const int status = pclose(p);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

TEST(CommandLine, ValuesOutOfRangeOrOfTheWrongKindAreRefusedByName) {
  test::TempFolder data, files;
  const std::string big = files.file("big.json");
  // Two bytes of valid JSON and kMaxFileBytes spaces: 2 over the limit, with nothing but the size
  // to object to. The temporary stream closes at the end of the statement, so the file is complete
  // before a run opens it.
  std::ofstream(big) << "{}" << std::string(Settings::kMaxFileBytes, ' ');
  const std::string folderSettings = files.file("folder-settings");
  // A folder that bears the name of a settings file, so only its kind can be the reason to refuse
  // it.
  std::filesystem::create_directories(folderSettings + "/settings.json");
  struct Case {
    std::vector<std::string> args;
    // Looked for as a substring, so a case may give just the start of a message, as "is not T:X:Y"
    // does.
    std::string message;  // after "eggspire: "
  };
  const std::string time = "from 0 to 604800 seconds";
  const std::string frameTime = "is not a frame time from 1/1000 to 1/3 of a second";
  const std::string length = "is not a length of run " + time + " (a week)";
  // Control characters must come back spelled out: a raw "\x1B[2J" would clear the terminal it is
  // printed on. The pair 1/1000 and 604800 is in range value by value and refused together, as
  // 604800 * 1000 frames is over the limit of 604800 * 60 = 36288000. /dev/zero has no end, so it
  // has to be refused by its kind, not after reading it through.
  const Case cases[] = {
      {{"--dt", "1e-300"}, "--dt: '1e-300' " + frameTime},
      {{"--dt", "0x1p-1070"}, "--dt: '0x1p-1070' " + frameTime},
      {{"--dt", "0.5"}, "--dt: '0.5' " + frameTime},
      {{"--dt", "1/0"}, "--dt: '1/0' " + frameTime},
      {{"--seconds", "1e308"}, "--seconds: '1e308' " + length},
      {{"--seconds", "18446744073709551616"}, "--seconds: '18446744073709551616' " + length},
      {{"--seconds", "1e308/1e-10"}, "--seconds: '1e308/1e-10' " + length},
      {{"--seconds", "1/2/3"}, "--seconds: '1/2/3' " + length},
      {{"--seconds", "nan"}, "--seconds: 'nan' " + length},
      {{"--seconds", " 5"}, "--seconds: ' 5' " + length},
      {{"--seconds", "1\x1B[2J"}, "--seconds: '1\\x1B[2J' " + length},
      {{"--dt", "1/1000", "--seconds", "604800"},
       "--seconds: '604800' at a frame time of 1/1000 s takes 604800000 frames; a run takes at most 36288000 (a week "
       "at 60 a second)"},
      {{"--seed", " -5"}, "--seed: ' -5' is not a whole number from 0 to 18446744073709551615"},
      {{"--seed", "18446744073709551616"},
       "--seed: '18446744073709551616' is not a whole number from 0 to 18446744073709551615"},
      {{"--tap", "604801"}, "--tap: '604801' is not a time " + time},
      {{"--tap", "1:1081:5"},
       "--tap: '1:1081:5' is not T:X:Y (T " + time +
           ", X from 0 to 1080 and Y from 0 to 1920 reference pixels from the bottom left)"},
      {{"--tap", "1:540"}, "--tap: '1:540' is not T:X:Y"},
      {{"--tap", "1:540:-1"}, "--tap: '1:540:-1' is not T:X:Y"},
      {{"--at", "-1", "--screenshot", "x.png"}, "--at: '-1' is not a time " + time},
      {{"--call", "1:Level-Manager.GameStart"}, "--call: '1:Level-Manager.GameStart' is not T:Class.Method"},
      {{"--click", "1:Canvas//PlayButton"}, "--click: '1:Canvas//PlayButton' is not T:PATH"},
      {{"--drag", "1:Canvas/Shop:1e6:1"}, "--drag: '1:Canvas/Shop:1e6:1' is not T:PATH:DX:SECONDS"},
      {{"--window", "540.5x960"}, "--window: '540.5x960' is not a size like 540x960"},
      {{"--data-dir", ""}, "--data-dir: '' is empty: give a folder"},
      {{"--assets", ""}, "--assets: '' is empty: give a folder"},
      {{"--report", ""}, "--report: '' is empty: give a file"},
      {{"--trace", "", "LevelManager.gamePlaying"}, "--trace: '' is empty: give a file"},
      {{"--trace", files.file("t.jsonl"), ",,"}, "--trace: ',,' names no fields"},
      {{"--report", "a\nb"}, "--report: 'a\\x0Ab' holds a control character"},
      {{"--scene", "ga\tme"}, "--scene: 'ga\\x09me' is not a scene name"},
      {{"--frob\x07"}, "unknown flag '--frob\\x07'"},
      {{"--settings", "/dev/zero"},
       "settings file '/dev/zero': cannot be read: not a regular file: a character device"},
      {{"--settings", files.path()},
       "settings file '" + files.path() + "': cannot be read: not a regular file: a folder"},
      {{"--settings", big},
       "settings file '" + big + "': cannot be read: " + std::to_string(Settings::kMaxFileBytes + 2) +
           " bytes, larger than the " + std::to_string(Settings::kMaxFileBytes) + "-byte limit"},
      {{"--settings", folderSettings + "/settings.json"},
       "settings file '" + folderSettings + "/settings.json': cannot be read: not a regular file: a folder"},
  };
  for (const Case& c : cases) {
    // A case's arguments follow these, so the empty --data-dir comes after a good one and must
    // still be refused.
    std::vector<std::string> args = {"--headless", "--data-dir", data.path()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    SCOPED_TRACE(c.message);
    const Result r = runForMessages(args);
    EXPECT_EQ(r.code, 2) << r.out;
    // Exit code 2 alone would pass for any refusal; the message ties it to the value under test.
    EXPECT_NE(r.out.find("eggspire: " + c.message), std::string::npos) << r.out;
    // The refusals of the command line itself come before anything starts.
    std::string error;
    // Arguments that parse here are refused later in the start, and only the binary's answer
    // counts for them. Where parseOptions does refuse, its error must hold the same words.
    if (!parseOptions(args, error)) {
      EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
  }
}

// Only parses, since some of these runs would last a week of game time.
TEST(CommandLine, ValuesAtTheEndsOfTheirRangesAreTaken) {
  // 36288 seconds at 1/1000 is 36288000 frames, exactly the limit reached by a week at 1/60. Each
  // row needs at least two entries, because the failure message reads extra[0] and extra[1].
  const std::vector<std::vector<std::string>> accepted = {
      {"--seconds", "604800"},  // a week at 1/60: the most frames a run takes
      {"--seconds", "0"},
      {"--dt", "1/1000", "--seconds", "36288"},
      {"--dt", "0.001"},
      {"--dt", "1/3"},
      {"--dt", "3.3e-1"},
      {"--seed", "0"},
      {"--seed", "18446744073709551615"},
      {"--tap", "604800"},
      {"--tap", "0:0:0"},
      {"--tap", "604800:1080:1920"},
      {"--call", "0.5:LevelManager.GameStart"},
      {"--drag", "0:Canvas/Shop/Scroll:-100000:604800"},
      {"--drag", "1:Canvas/Shop:+40:1/2"},
      {"--window", "16x16384"},
      {"--screenshot", "x.png", "--at", "604800"},
  };
  for (const auto& extra : accepted) {
    std::vector<std::string> args = {"--headless"};
    args.insert(args.end(), extra.begin(), extra.end());
    std::string error;
    EXPECT_TRUE(parseOptions(args, error)) << extra[0] << " " << extra[1] << ": " << error;
  }
  std::string error;
  auto o = parseOptions({"--headless", "--dt", "1/3", "--seed", "18446744073709551615", "--seconds", "2.5e1"}, error);
  ASSERT_TRUE(o) << error;
  EXPECT_DOUBLE_EQ(o->dt, 1.0 / 3);
  // Checks all 64 bits: a seed passed through a double would be rounded up to 2^64 and no longer
  // fit.
  EXPECT_EQ(o->seed, 18446744073709551615ull);
  EXPECT_DOUBLE_EQ(o->seconds, 25);
}

TEST(CommandLine, AWindowedStartThatCannotGoOnSaysWhyWhicheverPartFails) {
  // The session and the window come up side by side; what stops the start is still reported
  // as before: a scene error first, then a bad --call, then the missing display.
  test::TempFolder data;
  // env -u removes the display variables for this child alone, so the outcome is the same when the
  // tests are started from a desktop. Both output streams are kept.
  auto windowed = [&](const std::string& args) {
    const std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER " + std::string(EGGSPIRE_BINARY) +
                            " --seconds 0 --data-dir " + data.path() + " " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    std::array<char, 4096> buf{};
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
    const int status = pclose(p);
    return Result{WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
  };
  const Result noDisplay = windowed("");
  EXPECT_EQ(noDisplay.code, 2);
  EXPECT_NE(noDisplay.out.find("no display to open a window on"), std::string::npos) << noDisplay.out;
  // Scene and call are both wrong here; exit code 1 instead of 2 shows that the scene is reported
  // first.
  const Result badScene = windowed("--scene nosuchscene --call 0.5:NoSuchClass.Go");
  EXPECT_EQ(badScene.code, 1);
  EXPECT_NE(badScene.out.find("scene error: "), std::string::npos) << badScene.out;
  EXPECT_NE(badScene.out.find("nosuchscene.json"), std::string::npos) << badScene.out;
  const Result badCall = windowed("--call 0.5:NoSuchClass.Go");
  EXPECT_EQ(badCall.code, 2);
  EXPECT_NE(badCall.out.find("--call: no component class 'NoSuchClass'"), std::string::npos) << badCall.out;
  // There is no display in this run either, so its absence from the output shows that the bad call
  // took precedence.
  EXPECT_EQ(badCall.out.find("no display"), std::string::npos) << badCall.out;
}

TEST(CommandLine, HelpNamesEveryFlag) {
  // runGame drops stderr, so the help text has to arrive on stdout.
  Result r = runGame("--help");
  EXPECT_EQ(r.code, 0);
  for (const char* flag : {"--headless", "--scene", "--seconds", "--seed", "--dt", "--call", "--tap", "--bot",
                           "--click", "--trace", "--report", "--data-dir", "--assets", "--help"})
    EXPECT_NE(r.out.find(flag), std::string::npos) << flag;
}

TEST(CommandLine, ReportAndTraceOfAHeadlessRun) {
  test::TempFolder data;
  const std::string trace = data.path() + "/trace.jsonl";
  Result r = runGame("--headless --seconds 3 --seed 4 --data-dir " + data.path() +
                     " --call 0.5:LevelManager.GameStart --trace " + trace +
                     " LevelManager.gamePlaying,SpawnRefRotation.rotationSpeed,LevelManager.sfxActive");
  ASSERT_EQ(r.code, 0);
  auto report = nlohmann::json::parse(r.out);
  // 3 seconds at 60 frames a second; the trace below must have one line for each of them.
  EXPECT_EQ(report["frames"], 180);
  EXPECT_EQ(report["components"]["TowerMovement"], 12);
  EXPECT_EQ(report["fields"]["LevelManager"]["towersAmount"], 12);
  EXPECT_EQ(report["classFields"]["LevelManager.sfxActive"], true);
  EXPECT_EQ(report["application"]["targetFrameRate"], 60);
  bool closed = false;
  for (auto& l : report["log"]) closed |= l == "Game was closed";
  EXPECT_TRUE(closed) << "the end of a run is a quit";

  std::ifstream in(trace);
  std::string line;
  int lines = 0;
  bool sawStart = false;
  while (std::getline(in, line)) {
    auto j = nlohmann::json::parse(line);
    ++lines;
    if (j["LevelManager.gamePlaying"] == true && !sawStart) {
      sawStart = true;
      // The call is due at 0.5, and the first line to show the game playing is one frame later, at
      // about 0.5167. sawStart limits this check to that first line.
      EXPECT_NEAR(j["t"].get<double>(), 0.5 + 1.0 / 60, 1e-6);
    }
    const double t = j["t"].get<double>();
    // The speed goes from 40 to 41 about two seconds after the start at 0.5. Lines between 2.4 and
    // 2.6 are left unchecked, so the test does not depend on the exact frame of the change.
    if (t < 2.4) {
      EXPECT_EQ(j["SpawnRefRotation.rotationSpeed"], 40.0) << t;
    }
    if (t > 2.6) {
      EXPECT_EQ(j["SpawnRefRotation.rotationSpeed"], 41.0) << t;
    }
    EXPECT_EQ(j["LevelManager.sfxActive"], true);
  }
  // An empty trace would skip every check in the loop, so the count and sawStart prove that they
  // ran.
  EXPECT_EQ(lines, 180);
  EXPECT_TRUE(sawStart);
}

// The edge-jumping player keeps a run going well past the few seconds an untapped egg lasts.
TEST(CommandLine, BotPlaysLongerThanNoTaps) {
  test::TempFolder a, b;
  auto distance = [](const std::string& out) {
    return nlohmann::json::parse(out)["fields"]["DistanceCounter"]["distance"].get<double>();
  };
  // Both runs share seed, length and start call, leaving --bot as the one difference in their
  // arguments.
  Result idle = runGame("--headless --seconds 20 --seed 5 --call 0.5:LevelManager.GameStart --data-dir " + a.path());
  Result bot = runGame("--headless --seconds 20 --seed 5 --bot --call 0.5:LevelManager.GameStart --data-dir " +
                       b.path());
  ASSERT_EQ(bot.code, 0);
  EXPECT_LT(distance(idle.out), 15.0) << "no taps: the egg falls to the killing volume";
  EXPECT_GT(distance(bot.out), 30.0);
}

TEST(CommandLine, SameSeedSameRun) {
  test::TempFolder a, b;
  auto towers = [](const std::string& out) {
    auto j = nlohmann::json::parse(out);
    // A missing key would read as null and dump as "null" in each run; the comparison with another
    // seed below would then fail.
    return j["fields"]["LevelManager"]["towerPiecesLevel01"].dump();
  };
  Result r1 = runGame("--headless --seconds 2 --seed 9 --data-dir " + a.path());
  Result r2 = runGame("--headless --seconds 2 --seed 9 --data-dir " + b.path());
  // Another seed must give other pieces, or a list that ignores the seed would pass as repeatable.
  // Folder b is free again, as runGame returns only after its child has ended.
  Result r3 = runGame("--headless --seconds 2 --seed 10 --data-dir " + b.path());
  EXPECT_EQ(towers(r1.out), towers(r2.out));
  EXPECT_NE(towers(r1.out), towers(r3.out));
}

TEST(CommandLine, ASecondCopyOnTheSameDataFolderDoesNotStart) {
  test::TempFolder data;
  // The first copy plays a run far longer than the test and is stopped at its end.
  const std::string binary = EGGSPIRE_BINARY;
  const std::string dataDir = data.path();
  std::vector<std::string> args = {binary, "--headless", "--seconds", "86400", "--data-dir", dataDir};
  // These pointers lead into the strings of args, which must stay untouched until posix_spawn has
  // returned. The closing nullptr ends the list.
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
  pid_t first = 0;
  // Spawned directly, not through runGame, which would wait for the end of the run; the test also
  // needs the process id to stop this copy.
  ASSERT_EQ(posix_spawn(&first, binary.c_str(), &quiet, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&quiet);
  // Its log file opens once it holds the folder.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // Starting the second copy too early could let it take the folder first. The deadline keeps the
  // loop from waiting forever if the log never appears.
  while (!std::filesystem::exists(data.file("eggspire.log")) && std::chrono::steady_clock::now() < giveUp)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));

  const Result second = runGame("--headless --seconds 1 --data-dir " + dataDir, "&1");
  int status = 0;
  // With WNOHANG, 0 means the child is still running; its process id would mean that it had
  // already ended.
  EXPECT_EQ(waitpid(first, &status, WNOHANG), 0) << "the first copy ended before the second started";
  kill(first, SIGTERM);
  // Waits until the first copy is really gone, so that the last run below cannot meet it in the
  // folder.
  waitpid(first, &status, 0);
  EXPECT_EQ(second.code, 2);
  EXPECT_NE(second.out.find("eggspire: another copy of Eggspire is using " + dataDir), std::string::npos) << second.out;

  // The first copy was stopped by a signal, not by reaching its end, and the folder must be usable
  // again all the same.
  const Result afterwards = runGame("--headless --seconds 1 --data-dir " + dataDir);
  EXPECT_EQ(afterwards.code, 0);
}

}  // namespace
}  // namespace egg
