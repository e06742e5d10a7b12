// The headless runner as a player or a script starts it: flags, exit codes, report and trace.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <nlohmann/json.hpp>
#include <string>

#include "app/options.hpp"
#include "tests/support/game_harness.hpp"

namespace egg {
namespace {

struct Result {
  int code;
  std::string out;
};

Result runGame(const std::string& args, const char* stderrTo = "/dev/null") {
  std::string cmd = std::string(EGGSPIRE_BINARY) + " " + args + " 2>" + stderrTo;
  FILE* p = popen(cmd.c_str(), "r");
  std::string out;
  std::array<char, 4096> buf{};
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
  int status = pclose(p);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

TEST(CommandLine, BadFlagsAndValuesStopWithExitCodeTwo) {
  const char* bad[] = {"--headless --seconds",          "--headless --seconds -1",
                       "--headless --dt 0",             "--headless --dt abc",
                       "--headless --seed x",           "--headless --call 1:LevelManager",
                       "--headless --call x:A.B",       "--headless --tap",
                       "--headless --frobnicate",       "--headless --scene ../etc",
                       "--headless --trace only-file"};
  for (const char* args : bad) {
    std::string err;
    std::vector<std::string> v;
    std::string s = args;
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
  EXPECT_EQ(runGame("--headless --seconds 1 --data-dir " + data.path() + " --call 0.5:LevelManager.NoSuchMethod").code, 2);
  // TowerMovement has twelve instances: a call to it names no single component.
  EXPECT_EQ(runGame("--headless --seconds 1 --data-dir " + data.path() + " --call 0.5:TowerMovement.SpawnAndDestroy").code, 2);
}

TEST(CommandLine, AWindowedStartThatCannotGoOnSaysWhyWhicheverPartFails) {
  // The session and the window come up side by side; what stops the start is still reported
  // as before: a scene error first, then a bad --call, then the missing display.
  test::TempFolder data;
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
  const Result badScene = windowed("--scene nosuchscene --call 0.5:NoSuchClass.Go");
  EXPECT_EQ(badScene.code, 1);
  EXPECT_NE(badScene.out.find("scene error: "), std::string::npos) << badScene.out;
  EXPECT_NE(badScene.out.find("nosuchscene.json"), std::string::npos) << badScene.out;
  const Result badCall = windowed("--call 0.5:NoSuchClass.Go");
  EXPECT_EQ(badCall.code, 2);
  EXPECT_NE(badCall.out.find("--call: no component class 'NoSuchClass'"), std::string::npos) << badCall.out;
  EXPECT_EQ(badCall.out.find("no display"), std::string::npos) << badCall.out;
}

TEST(CommandLine, HelpNamesEveryFlag) {
  Result r = runGame("--help");
  EXPECT_EQ(r.code, 0);
  for (const char* flag : {"--headless", "--scene", "--seconds", "--seed", "--dt", "--call", "--tap", "--bot", "--click", "--trace",
                           "--report", "--data-dir", "--assets", "--help"})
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
      EXPECT_NEAR(j["t"].get<double>(), 0.5 + 1.0 / 60, 1e-6);
    }
    const double t = j["t"].get<double>();
    if (t < 2.4) {
      EXPECT_EQ(j["SpawnRefRotation.rotationSpeed"], 40.0) << t;
    }
    if (t > 2.6) {
      EXPECT_EQ(j["SpawnRefRotation.rotationSpeed"], 41.0) << t;
    }
    EXPECT_EQ(j["LevelManager.sfxActive"], true);
  }
  EXPECT_EQ(lines, 180);
  EXPECT_TRUE(sawStart);
}

// The edge-jumping player keeps a run going well past the few seconds an untapped egg lasts.
TEST(CommandLine, BotPlaysLongerThanNoTaps) {
  test::TempFolder a, b;
  auto distance = [](const std::string& out) {
    return nlohmann::json::parse(out)["fields"]["DistanceCounter"]["distance"].get<double>();
  };
  Result idle = runGame("--headless --seconds 20 --seed 5 --call 0.5:LevelManager.GameStart --data-dir " + a.path());
  Result bot = runGame("--headless --seconds 20 --seed 5 --bot --call 0.5:LevelManager.GameStart --data-dir " + b.path());
  ASSERT_EQ(bot.code, 0);
  EXPECT_LT(distance(idle.out), 15.0) << "no taps: the egg falls to the killing volume";
  EXPECT_GT(distance(bot.out), 30.0);
}

TEST(CommandLine, SameSeedSameRun) {
  test::TempFolder a, b;
  auto towers = [](const std::string& out) {
    auto j = nlohmann::json::parse(out);
    return j["fields"]["LevelManager"]["towerPiecesLevel01"].dump();
  };
  Result r1 = runGame("--headless --seconds 2 --seed 9 --data-dir " + a.path());
  Result r2 = runGame("--headless --seconds 2 --seed 9 --data-dir " + b.path());
  Result r3 = runGame("--headless --seconds 2 --seed 10 --data-dir " + b.path());
  EXPECT_EQ(towers(r1.out), towers(r2.out));
  EXPECT_NE(towers(r1.out), towers(r3.out));
}

TEST(CommandLine, ASecondCopyOnTheSameDataFolderDoesNotStart) {
  test::TempFolder data;
  // The first copy plays a run far longer than the test and is stopped at its end.
  const std::string binary = EGGSPIRE_BINARY;
  const std::string dataDir = data.path();
  std::vector<std::string> args = {binary, "--headless", "--seconds", "1000000", "--data-dir", dataDir};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
  pid_t first = 0;
  ASSERT_EQ(posix_spawn(&first, binary.c_str(), &quiet, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&quiet);
  // Its log file opens once it holds the folder.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!std::filesystem::exists(data.file("eggspire.log")) && std::chrono::steady_clock::now() < giveUp)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));

  const Result second = runGame("--headless --seconds 1 --data-dir " + dataDir, "&1");
  int status = 0;
  EXPECT_EQ(waitpid(first, &status, WNOHANG), 0) << "the first copy ended before the second started";
  kill(first, SIGTERM);
  waitpid(first, &status, 0);
  EXPECT_EQ(second.code, 2);
  EXPECT_NE(second.out.find("eggspire: another copy of Eggspire is using " + dataDir), std::string::npos)
      << second.out;

  const Result afterwards = runGame("--headless --seconds 1 --data-dir " + dataDir);
  EXPECT_EQ(afterwards.code, 0);
}

}  // namespace
}  // namespace egg
