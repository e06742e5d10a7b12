#pragma once
#include <optional>
#include <string>
#include <vector>

namespace egg {

struct ScheduledClick {
  double at;
  std::string path;  // scene path of the object to click through the hit test
};

struct ScheduledCall {
  double at;
  std::string className;
  std::string method;
};

// Everything the command line can say. Times are unscaled seconds on the run's clock.
struct RunOptions {
  bool headless = false;
  bool help = false;
  std::string scene = "game";
  double seconds = 10;
  bool secondsGiven = false;
  unsigned long long seed = 1;
  double dt = 1.0 / 60.0;
  std::vector<ScheduledCall> calls;
  std::vector<double> taps;
  std::vector<ScheduledClick> clicks;
  std::string traceFile;
  std::vector<std::string> traceFields;
  std::string reportFile;
  std::string dataFolder;  // empty: the per-user data folder
  std::string assetFolder;
  std::string screenshotFile;  // written at game time screenshotAt (a PNG of the game's view)
  double screenshotAt = 0;
  bool screenshotAtGiven = false;
  int windowWidth = 540, windowHeight = 960;  // points; the headless picture is this size too
};

// Parses argv; on a bad flag or value returns nothing and sets error to a message naming it.
std::optional<RunOptions> parseOptions(const std::vector<std::string>& args, std::string& error);
const char* usageText();

}  // namespace egg
