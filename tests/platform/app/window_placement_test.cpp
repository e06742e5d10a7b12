// Where the player left the window: the file's round trip, bad files read as nothing with the
// reason, and the real game coming back at the size and mode it was left in.
#include "platform/app/window_placement.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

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

// The game writes where it was left at quit and opens there next time; --window outranks that.
TEST(WindowPlacement, TheGameComesBackAsItWasLeft) {
  // A server of its own on a display number it picks itself: two xvfb-run -a starting at once
  // can race for the same number.
  test::XServer x;
  if (x.display().empty()) GTEST_SKIP() << "Xvfb is not installed or did not start";
  TempFolder dir;
  const std::string file = dir.file(WindowPlacement::kFileName);
  auto play = [&](const std::string& flags) {
    const std::string cmd = "env DISPLAY=" + x.display() + " " + std::string(EGGSPIRE_BINARY) +
                            " --seconds 0.3 --data-dir " + dir.path() + " " + flags + " >>" + dir.file("runs.log") +
                            " 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  };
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

}  // namespace
}  // namespace egg
