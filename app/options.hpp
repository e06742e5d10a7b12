#pragma once
#include <optional>
#include <string>
#include <vector>

#include "platform/app/settings.hpp"
#include "platform/core/math.hpp"
#include "platform/core/time.hpp"
#include "platform/engine/local_ad_service.hpp"

namespace egg {

// What the command line accepts.
inline constexpr double kMaxRunSeconds = 7 * 24 * 3600;       // a week: --seconds and every time T
inline constexpr double kMinFrameTime = 1.0 / 1000;           // --dt
inline constexpr double kMaxFrameTime = Time::kMaxDelta;      // the frame loop clamps longer frames
inline constexpr double kMaxRunFrames = kMaxRunSeconds * 60;  // a headless run: a week at 60 a second
inline constexpr double kMaxDragDistance = 100'000;           // reference pixels

// A press of the primary pointer. Without a point it lands where no button is (as Space taps);
// with one, at canvas reference pixels from the bottom left, it meets the UI's hit test as a
// real press there would: a button under it takes it, else it is the egg's tap.
struct ScheduledTap {
  double at;
  std::optional<vec2> point;
};

struct ScheduledClick {
  double at;
  std::string path;  // scene path of the object to click through the hit test
};

// A drag through the UI: a press at the centre of the object at PATH (through the same hit test a
// click uses), carried DX reference pixels sideways over SECONDS, then let go.
struct ScheduledDrag {
  double at;
  std::string path;
  double dx;
  double seconds;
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
  bool sceneGiven = false;  // --scene was on the command line
  double seconds = 10;
  bool secondsGiven = false;
  unsigned long long seed = 1;
  double dt = 1.0 / 60.0;
  std::vector<ScheduledCall> calls;
  std::vector<ScheduledTap> taps;
  bool bot = false;  // the edge-jumping player taps for the egg
  std::vector<ScheduledClick> clicks;
  std::vector<ScheduledDrag> drags;
  std::string traceFile;
  std::vector<std::string> traceFields;
  std::string reportFile;
  std::string dataFolder;  // empty: the per-user data folder
  std::string assetFolder;
  std::string screenshotFile;  // written at game time screenshotAt (a PNG of the game's view)
  double screenshotAt = 0;
  bool screenshotAtGiven = false;
  int windowWidth = 540, windowHeight = 960;  // points; the headless picture is this size too
  bool windowGiven = false;                   // --window: this launch opens windowed at that size
  bool fullscreen = false;                    // --fullscreen: this launch opens fullscreen
  SettingsFlags settings;                     // --settings FILE and the single values over it
  AdScript adScript = AdScript::Completed;    // --ad: how a headless run's advertisements end
  bool adScriptGiven = false;
};

// Parses argv; on a bad flag or value returns nothing and sets error to a message naming the
// flag, the value (control characters escaped) and what is wrong with it.
std::optional<RunOptions> parseOptions(const std::vector<std::string>& args, std::string& error);
const char* usageText();

}  // namespace egg
