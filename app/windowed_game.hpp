#pragma once
#include <future>
#include <memory>
#include <optional>
#include <string>

#include "app/game_session.hpp"
#include "app/input_script.hpp"
#include "app/options.hpp"
#include "platform/input/sdl_input.hpp"
#include "platform/render/quality.hpp"

namespace egg {

class Window;
class GlRenderer;
class SdlAudioDevice;

// The game in a window: each frame the events go to the input, the engine runs on the real
// elapsed time, the renderer draws and the frame is shown. The command line's scripted calls,
// taps and clicks happen at their times on the real clock, so a windowed run can be scripted too.
class WindowedGame {
public:
  // Throws std::runtime_error with a message for the player (no display, no GL, bad scene).
  explicit WindowedGame(const RunOptions& options);
  ~WindowedGame();

  // Plays until the window closes, the game quits or --seconds pass; the exit code.
  int run();
  Engine& engine() { return session_->engine(); }

private:
  void deliverInputs(Engine& e);
  bool takeScreenshot();
  std::string placementFile() const;
  void placeWindow();
  void rememberPlacement();

  RunOptions options_;
  std::future<void> clips_;  // the sound library being made
  std::unique_ptr<GameSession> session_;
  std::unique_ptr<Window> window_;
  std::unique_ptr<GlRenderer> renderer_;
  std::unique_ptr<SdlAudioDevice> audio_;
  SdlInput input_;
  std::optional<InputScript> script_;  // made once the session has registered the game's classes
  double clock_ = 0;
  bool screenshotTaken_ = false;
  std::string error_;
};

int runWindowedMain(const RunOptions& options);
// --headless with --screenshot: the headless run, drawn offscreen at the screenshot's time.
int runHeadlessScreenshotMain(const RunOptions& options);

}  // namespace egg
