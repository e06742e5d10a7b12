#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/app/window_placement.hpp"
#include "platform/core/math.hpp"
#include "platform/core/viewport.hpp"

struct SDL_Window;

namespace egg {

struct Application;
class SdlInput;

struct WindowConfig {
  std::string title = "Eggspire";
  int width = 540, height = 960;  // points
  bool offscreen = false;         // no display needed: EGL pbuffer through SDL's offscreen driver
  bool fullscreen = false;
  bool hidden = false;  // shown by show(), once placed where the player left it
};

// The SDL window with its GL context (GLES 3.0, else desktop GL 3.3 core), the GL entry points
// loaded, vsync where the driver offers it and a frame cap otherwise.
class Window {
public:
  // Null with a message for the player when no window or context can be made.
  static std::unique_ptr<Window> open(const WindowConfig& config, std::string* error);
  // Brings up the video system a window of this kind needs (open() does it when it has not been
  // done); false with a message for the player. Starting it may switch the process's locale for
  // a moment (an X input method is opened under the desktop's one), so a caller that wants other
  // threads at work during start-up starts them after this.
  static bool startVideo(const WindowConfig& config, std::string* error);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Handles every pending event: window ones here (close, resize, F11), the rest to input.
  // Returns false once the window has been asked to close.
  bool pumpEvents(SdlInput* input);
  void swap();
  // Shows the PNG at `path` (read through the asset reader) as the window's icon; false with
  // `why` naming the file when it cannot be read or decoded.
  bool setIcon(const std::string& path, std::string* why);
  void toggleFullscreen();
  bool fullscreen() const;
  void show();
  // The windowed size in points and whether it is fullscreen: what the next launch comes back to.
  WindowPlacement placement() const;
  void place(const WindowPlacement& p);
  // Shrinks the windowed size, its shape kept, when it and the window's frame do not fit the
  // screen's usable area, and centres the window again; true when it had to.
  bool fitOnScreen();

  // What the game asked for: frame rate and screen sleep. Cheap to call every frame.
  void apply(const Application& app);
  // Sleeps out the rest of the frame period when vsync does not hold frames to the target rate.
  void waitForFrameCap();

  int drawableWidth() const;
  int drawableHeight() const;
  Viewport view() const { return fitPortrait(drawableWidth(), drawableHeight()); }
  CanvasMapping canvasMapping() const;
  bool vsync() const { return vsync_; }
  const std::string& glDescription() const { return glDescription_; }
  bool resizedSinceLastAsk();
  // Minimised, hidden, left, or (on a phone) going to the background, since the last ask: the last
  // moment a phone is sure to let the game write.
  bool backgroundedSinceLastAsk();

private:
  Window() = default;
  ::SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  bool vsync_ = false;
  bool gles_ = true;
  bool resized_ = false;
  bool backgrounded_ = false;
  int windowedWidth_ = 540, windowedHeight_ = 960;  // the size to come back to from fullscreen
  int windowedX_ = 0, windowedY_ = 0;               // and the place, when we covered the screen ourselves
  bool coveringScreen_ = false;                     // fullscreen without a window manager: sized to the screen by us
  bool closeRequested_ = false;
  int targetFps_ = 60;
  int screenSaverState_ = -1;  // -1 not set yet, 0 may sleep, 1 never sleeps
  uint64_t lastFrameEnd_ = 0;
  std::string glDescription_;
};

}  // namespace egg
