// Where the player left the window: the file's round trip, bad files read as nothing with the
// reason, and the real game coming back at the size and mode it was left in.
#include "platform/app/window_placement.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <chrono>
#include <thread>

#include "platform/app/x11_desktop.hpp"
#include "tests/support/temp_folder.hpp"
#include "tests/support/x_server.hpp"

namespace egg {
namespace {

using test::TempFolder;

TEST(WindowPlacement, RoundTripsAndRefusesBadFilesWithTheReason) {
  TempFolder dir;
  const std::string path = dir.file(WindowPlacement::kFileName);
  std::string problem;
  EXPECT_FALSE(readWindowPlacement(path, &problem));
  EXPECT_EQ(problem, "") << "no file is no problem";

  const WindowPlacement left{720, 1280, true};
  std::string why;
  ASSERT_TRUE(writeWindowPlacement(path, left, &why)) << why;
  EXPECT_EQ(readWindowPlacement(path, &problem), left);
  EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));

  const struct {
    const char* text;
    const char* why;
  } bad[] = {
      {"not json", "not a JSON object"},
      {"[1, 2]", "not a JSON object"},
      {R"({"width": 720, "fullscreen": false})", "'height' must be a whole number"},
      {R"({"width": 7.5, "height": 900, "fullscreen": false})", "'width' must be a whole number"},
      {R"({"width": 15, "height": 900, "fullscreen": false})", "'width' must be 16 to 16384"},
      {R"({"width": 720, "height": 99999999999, "fullscreen": false})", "'height' must be 16 to 16384"},
      {R"({"width": 720, "height": 900, "fullscreen": "yes"})", "'fullscreen' must be true or false"},
  };
  for (const auto& c : bad) {
    SCOPED_TRACE(c.text);
    std::ofstream(path) << c.text;
    problem.clear();
    EXPECT_FALSE(readWindowPlacement(path, &problem));
    EXPECT_EQ(problem, path + ": " + c.why + "; the window opens at its default size");
  }
  std::filesystem::remove(path);
  std::filesystem::create_directory(path);
  EXPECT_FALSE(readWindowPlacement(path, &problem));
  EXPECT_NE(problem.find("not a regular file"), std::string::npos) << problem;
}

TEST(WindowPlacement, AWriteThatFailsSaysWhy) {
  TempFolder dir;
  std::string why;
  EXPECT_FALSE(writeWindowPlacement(dir.file("gone/window.json"), {540, 960, false}, &why));
  EXPECT_EQ(why, "cannot write " + dir.file("gone/window.json") + ": No such file or directory");
}

TEST(WindowPlacement, FitWithinShrinksToTheRoomKeepingTheShape) {
  const struct {
    WindowPlacement in;
    int roomW, roomH;
    WindowPlacement want;
  } cases[] = {
      {{540, 960, false}, 1280, 1004, {540, 960, false}},  // fits: untouched
      {{540, 960, false}, 540, 960, {540, 960, false}},    // exactly the room
      {{540, 960, false}, 318, 455, {255, 455, false}},    // a small screen less its frame
      {{540, 960, true}, 1000, 300, {168, 300, true}},     // a low one; the mode stays
      {{2000, 500, false}, 1000, 1000, {1000, 250, false}},
      {{540, 960, false}, 4, 4, {16, 16, false}},    // never below the smallest side
      {{540, 960, false}, 0, 0, {540, 960, false}},  // no room known: left alone
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.in.width << "x" << c.in.height << " in " << c.roomW << "x" << c.roomH);
    EXPECT_EQ(fitWithin(c.in, c.roomW, c.roomH), c.want);
  }
}

// The windowed game for 0.3 s on `display`, its data in `dir`.
void playBriefly(const std::string& display, const TempFolder& dir, const std::string& flags) {
  const std::string cmd = "env DISPLAY=" + display + " " + std::string(EGGSPIRE_BINARY) + " --seconds 0.3 --data-dir " +
                          dir.path() + " " + flags + " >>" + dir.file("runs.log") + " 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
}

// The game writes where it was left at quit and opens there next time; --window outranks that.
TEST(WindowPlacement, TheGameComesBackAsItWasLeft) {
  // A server of its own on a display number it picks itself: two xvfb-run -a starting at once
  // can race for the same number.
  test::XServer x;
  if (x.display().empty()) GTEST_SKIP() << "Xvfb is not installed or did not start";
  TempFolder dir;
  const std::string file = dir.file(WindowPlacement::kFileName);
  auto play = [&](const std::string& flags) { playBriefly(x.display(), dir, flags); };
  std::string problem;
  play("--window 600x800");
  EXPECT_EQ(readWindowPlacement(file, &problem), (WindowPlacement{600, 800, false})) << problem;
  // Not told a size, the game opens at the one it was left at, and so leaves it there again.
  play("");
  EXPECT_EQ(readWindowPlacement(file, &problem), (WindowPlacement{600, 800, false})) << problem;
  ASSERT_TRUE(writeWindowPlacement(file, {610, 810, true}, &problem));
  play("");
  EXPECT_EQ(readWindowPlacement(file, &problem), (WindowPlacement{610, 810, true})) << "fullscreen came back";
  play("--window 500x700");
  EXPECT_EQ(readWindowPlacement(file, &problem), (WindowPlacement{500, 700, false})) << "--window outranks memory";
}

// On a screen smaller than the default window (or than the one it was left at on a larger
// screen) the game opens at a size that shows the whole window, frame and all, in portrait.
TEST(WindowPlacement, TheGameOpensWithinASmallScreen) {
  test::XServer x("320x480x24");
  if (x.display().empty()) GTEST_SKIP() << "Xvfb is not installed or did not start";
  test::ChildProcess manager;
  if (!manager.start({"env", "DISPLAY=" + x.display(), "openbox"})) GTEST_SKIP() << "openbox is not installed";
  const auto due = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (x11WithoutWindowManager(x.display().c_str()) && std::chrono::steady_clock::now() < due)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_FALSE(x11WithoutWindowManager(x.display().c_str()));
  TempFolder dir;
  const std::string file = dir.file(WindowPlacement::kFileName);
  auto play = [&](const std::string& flags) { playBriefly(x.display(), dir, flags); };
  for (const WindowPlacement& left : {WindowPlacement{540, 960, false}, WindowPlacement{1080, 1920, false}}) {
    SCOPED_TRACE(::testing::Message() << "left at " << left.width << "x" << left.height);
    std::string problem;
    ASSERT_TRUE(writeWindowPlacement(file, left, &problem)) << problem;
    play("");
    const auto p = readWindowPlacement(file, &problem);
    ASSERT_TRUE(p) << problem;
    EXPECT_LT(p->height, 480) << "room is left for the title bar";
    EXPECT_LE(p->width, 320);
    EXPECT_NEAR(static_cast<double>(p->width) / p->height, 9.0 / 16.0, 0.01);
  }
  play("--window 400x700");
  std::string problem;
  EXPECT_EQ(readWindowPlacement(file, &problem), (WindowPlacement{400, 700, false})) << "--window is taken as asked";
}

}  // namespace
}  // namespace egg
