#include "platform/app/window.hpp"

#include <SDL2/SDL.h>
#include <stb/stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "platform/app/application.hpp"
#include "platform/app/x11_desktop.hpp"
#include "platform/core/log.hpp"
#include "platform/data/asset_reader.hpp"
#include "platform/gl/gl_api.hpp"
#include "platform/input/sdl_input.hpp"

namespace egg {

namespace {

bool glLibraryLoaded = false;
constexpr size_t kMaxIconBytes = 4 << 20;

bool startVideoSystem(bool offscreen, std::string* error) {
  const char* current = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetCurrentVideoDriver() : nullptr;
  if (current) {
    if (offscreen == (std::string(current) == "offscreen")) return true;  // up already, of the kind wanted
    if (glLibraryLoaded) SDL_GL_UnloadLibrary();
    glLibraryLoaded = false;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  if (offscreen) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  } else if (!std::getenv("SDL_VIDEODRIVER")) {
    const bool x11 = std::getenv("DISPLAY") != nullptr, wayland = std::getenv("WAYLAND_DISPLAY") != nullptr;
    if (!x11 && !wayland) {
      if (error)
        *error =
            "no display to open a window on (neither DISPLAY nor WAYLAND_DISPLAY is set); "
            "run under a desktop or xvfb-run, or use --headless";
      return false;
    }
    // Without this SDL tries Wayland first and complains on an X-only desktop.
    if (!wayland)
      SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    else
      SDL_ResetHint(SDL_HINT_VIDEODRIVER);
  } else {
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);  // the environment's choice, not an earlier offscreen one
  }
  // The game asks for a sleepless screen itself, only while a run needs it.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");  // touches are taps already; no second press
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    if (error) *error = std::string("cannot start the video system: ") + SDL_GetError();
    return false;
  }
  return true;
}

bool chooseVideoDriver(bool offscreen, std::string* error) {
  if (!startVideoSystem(offscreen, error)) return false;
  if (glLibraryLoaded) return true;
  // The GL driver stays loaded while the video system runs, not just while a window does: Mesa
  // is slow to load, and a driver unloaded before exit hides its own leaks from the leak checker.
  if (SDL_GL_LoadLibrary(nullptr) != 0) {
    if (error) *error = std::string("cannot load OpenGL: ") + SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  glLibraryLoaded = true;
  return true;
}

void setContextAttributes(bool es) {
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, es ? 0 : 3);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
}

}  // namespace

bool Window::startVideo(const WindowConfig& config, std::string* error) {
  return startVideoSystem(config.offscreen, error);
}

std::unique_ptr<Window> Window::open(const WindowConfig& config, std::string* error) {
  if (!chooseVideoDriver(config.offscreen, error)) return nullptr;
  // Pads plugged in now are announced as added devices in the first events; later ones as they come.
  if (!config.offscreen && !SDL_WasInit(SDL_INIT_GAMECONTROLLER) && SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
    logLine(std::string("no game controllers: ") + SDL_GetError());
  std::unique_ptr<Window> w(new Window());
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (config.hidden) flags |= SDL_WINDOW_HIDDEN;
  w->windowedWidth_ = config.width;
  w->windowedHeight_ = config.height;
  std::string why;
  for (bool es : {true, false}) {
    setContextAttributes(es);
    w->window_ = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  std::max(config.width, 1), std::max(config.height, 1), flags);
    if (!w->window_) {
      why = std::string("cannot open a window: ") + SDL_GetError();
      continue;
    }
    w->context_ = SDL_GL_CreateContext(w->window_);
    if (w->context_) {
      w->gles_ = es;
      break;
    }
    why = std::string("cannot create an OpenGL ES 3.0 or OpenGL 3.3 context: ") + SDL_GetError();
    SDL_DestroyWindow(w->window_);
    w->window_ = nullptr;
  }
  if (!w->context_) {
    if (error) *error = why;
    return nullptr;
  }
  if (!loadGl(w->gles_, &why)) {
    if (error) *error = why;
    return nullptr;
  }
  const auto* version = reinterpret_cast<const char*>(gl.GetString(GL_VERSION));
  const auto* renderer = reinterpret_cast<const char*>(gl.GetString(GL_RENDERER));
  w->glDescription_ = std::string(version ? version : "?") + " on " + (renderer ? renderer : "?");
  w->vsync_ = !config.offscreen && SDL_GL_SetSwapInterval(1) == 0;
  if (config.offscreen) SDL_GL_SetSwapInterval(0);
  w->lastFrameEnd_ = SDL_GetPerformanceCounter();
  // Switched once the window exists, the same way F11 does: a window made fullscreen at
  // creation has no windowed size on an X display without a window manager.
  if (config.fullscreen) w->toggleFullscreen();
  return w;
}

Window::~Window() {
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) SDL_DestroyWindow(window_);
  gl = GlApi{};  // no entry point outlives its context
  // The video system stays up for the next window (see chooseVideoDriver); the process's exit
  // closes it.
}

bool Window::pumpEvents(SdlInput* input) {
  const CanvasMapping mapping = canvasMapping();
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    if (SdlInput::sendsAway(e)) backgrounded_ = true;
    switch (e.type) {
      case SDL_QUIT: closeRequested_ = true; break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) closeRequested_ = true;
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          resized_ = true;
          if (!fullscreen()) SDL_GetWindowSize(window_, &windowedWidth_, &windowedHeight_);
        }
        if (input) input->handle(e, mapping);  // focus and visibility matter to the input too
        break;
      case SDL_KEYDOWN:
        if (!e.key.repeat &&
            (e.key.keysym.sym == SDLK_F11 || (e.key.keysym.sym == SDLK_RETURN && (e.key.keysym.mod & KMOD_ALT)))) {
          toggleFullscreen();
          break;
        }
        [[fallthrough]];
      default:
        if (input) input->handle(e, mapping);
    }
  }
  return !closeRequested_;
}

bool Window::setIcon(const std::string& path, std::string* why) {
  std::string bytes;
  if (!readAsset(path, bytes, why, kMaxIconBytes)) return false;
  int w = 0, h = 0, channels = 0;
  stbi_uc* pixels = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                                          static_cast<int>(bytes.size()), &w, &h, &channels, 4);
  if (!pixels) {
    if (why) *why = "'" + path + "' is not a PNG picture: " + stbi_failure_reason();
    return false;
  }
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(pixels, w, h, 32, w * 4, SDL_PIXELFORMAT_RGBA32);
  if (icon) {
    SDL_SetWindowIcon(window_, icon);  // SDL keeps its own copy
    SDL_FreeSurface(icon);
  } else if (why) {
    *why = "cannot make the icon of '" + path + "': " + SDL_GetError();
  }
  stbi_image_free(pixels);
  return icon != nullptr;
}

void Window::swap() { SDL_GL_SwapWindow(window_); }

bool Window::fullscreen() const {
  return coveringScreen_ || (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

void Window::show() { SDL_ShowWindow(window_); }

WindowPlacement Window::placement() const { return {windowedWidth_, windowedHeight_, fullscreen()}; }

void Window::place(const WindowPlacement& p) {
  windowedWidth_ = p.width;
  windowedHeight_ = p.height;
  SDL_SetWindowSize(window_, p.width, p.height);
  SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
  if (p.fullscreen != fullscreen()) toggleFullscreen();
  resized_ = true;
}

bool Window::fitOnScreen() {
  SDL_Rect room;
  const int display = std::max(SDL_GetWindowDisplayIndex(window_), 0);
  if (SDL_GetDisplayUsableBounds(display, &room) != 0) return false;
  int top = 0, left = 0, bottom = 0, right = 0;
  auto frame = [&] {
    if (SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) != 0) top = left = bottom = right = 0;
    return top + left + bottom + right > 0;
  };
  const WindowPlacement now = placement();
  // A window with room to spare for any frame fits as it is: start-up waits for nothing.
  constexpr int kFrameAllowance = 100;
  if (now.width + kFrameAllowance <= room.w && now.height + kFrameAllowance <= room.h) return false;
  // An X window manager tells the frame's size a moment after the window is mapped; pumping
  // reads it and leaves the events queued for the game.
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver && std::string(driver) == "x11" && !x11WithoutWindowManager(window_)) {
    const Uint64 giveUp = SDL_GetTicks64() + 500;
    while (!frame() && SDL_GetTicks64() < giveUp) {
      SDL_PumpEvents();
      SDL_Delay(5);
    }
  }
  const WindowPlacement fitted = fitWithin(now, room.w - left - right, room.h - top - bottom);
  if (fitted == now) return false;
  windowedWidth_ = fitted.width;
  windowedHeight_ = fitted.height;
  if (!now.fullscreen) {
    SDL_SetWindowSize(window_, fitted.width, fitted.height);
    // Centred with its frame: SDL would centre the inside and push the title bar off the top.
    SDL_SetWindowPosition(window_, room.x + left + (room.w - left - right - fitted.width) / 2,
                          room.y + top + (room.h - top - bottom - fitted.height) / 2);
    resized_ = true;
  }
  return true;
}

void Window::toggleFullscreen() {
  if (coveringScreen_) {
    coveringScreen_ = false;
    SDL_SetWindowBordered(window_, SDL_TRUE);
    SDL_SetWindowSize(window_, windowedWidth_, windowedHeight_);
    SDL_SetWindowPosition(window_, windowedX_, windowedY_);
  } else if (!fullscreen() && x11WithoutWindowManager(window_)) {
    // SDL would only ask a window manager, and take the screen's size as granted: the view
    // would be laid out for the screen inside the unchanged window. Cover the screen ourselves.
    SDL_Rect screen;
    const int display = std::max(SDL_GetWindowDisplayIndex(window_), 0);
    if (SDL_GetDisplayBounds(display, &screen) != 0) {
      logLine(std::string("cannot switch fullscreen: ") + SDL_GetError());
      return;
    }
    SDL_GetWindowPosition(window_, &windowedX_, &windowedY_);
    SDL_SetWindowBordered(window_, SDL_FALSE);
    SDL_SetWindowPosition(window_, screen.x, screen.y);
    SDL_SetWindowSize(window_, screen.w, screen.h);
    coveringScreen_ = true;
  } else if (SDL_SetWindowFullscreen(window_, fullscreen() ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
    logLine(std::string("cannot switch fullscreen: ") + SDL_GetError());
  }
  resized_ = true;
}

void Window::apply(const Application& app) {
  targetFps_ = app.targetFrameRate > 0 ? app.targetFrameRate : 60;
  const int never = app.screenNeverSleeps ? 1 : 0;
  if (never != screenSaverState_) {
    screenSaverState_ = never;
    if (never)
      SDL_DisableScreenSaver();
    else
      SDL_EnableScreenSaver();
  }
}

void Window::waitForFrameCap() {
  const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
  const double period = 1.0 / targetFps_;
  double spent = static_cast<double>(SDL_GetPerformanceCounter() - lastFrameEnd_) / freq;
  if (spent < period) {
    const double ms = (period - spent) * 1000.0;
    if (ms >= 2.0) SDL_Delay(static_cast<Uint32>(ms - 1.0));
    while (static_cast<double>(SDL_GetPerformanceCounter() - lastFrameEnd_) / freq < period) SDL_Delay(0);
  }
  const auto now = static_cast<int64_t>(SDL_GetPerformanceCounter());
  const auto step = static_cast<int64_t>(period * freq);
  const int64_t next = static_cast<int64_t>(lastFrameEnd_) + step;
  // After a long stall count afresh instead of racing to catch up.
  lastFrameEnd_ = static_cast<uint64_t>(now - next > step ? now : next);
}

int Window::drawableWidth() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return w;
}

int Window::drawableHeight() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return h;
}

CanvasMapping Window::canvasMapping() const {
  int ww = 0, wh = 0, dw = 0, dh = 0;
  SDL_GetWindowSize(window_, &ww, &wh);
  SDL_GL_GetDrawableSize(window_, &dw, &dh);
  CanvasMapping m;
  m.windowSize = vec2(static_cast<float>(ww), static_cast<float>(wh));
  m.drawableSize = vec2(static_cast<float>(dw), static_cast<float>(dh));
  m.view = fitPortrait(dw, dh);
  return m;
}

bool Window::backgroundedSinceLastAsk() {
  const bool b = backgrounded_;
  backgrounded_ = false;
  return b;
}

bool Window::resizedSinceLastAsk() {
  const bool r = resized_;
  resized_ = false;
  return r;
}

}  // namespace egg
