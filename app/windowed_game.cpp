#include "app/windowed_game.hpp"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <iostream>
#include <stdexcept>

#include "app/headless_runner.hpp"
#ifdef __EMSCRIPTEN__
#include "app/browser_loop.hpp"
#endif
#include "game/game_components.hpp"
#include "platform/app/fatal_error.hpp"
#include "platform/app/freed_memory.hpp"
#include "platform/app/window.hpp"
#include "platform/audio/clip_library.hpp"
#include "platform/audio/sdl_audio_device.hpp"
#include "platform/core/background_work.hpp"
#include "platform/core/component_registry.hpp"
#include "platform/core/log.hpp"
#include "platform/data/asset_folder.hpp"
#include "platform/data/scene_error.hpp"
#include "platform/gl/gl_renderer.hpp"
#include "platform/ui/ui_pointer.hpp"

namespace egg {

namespace {
constexpr double kEps = 1e-9;
// Taken while the program's statics are set up, just before main: close enough to the start.
const auto kProcessStart = std::chrono::steady_clock::now();

double msSinceStart() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - kProcessStart).count();
}
}  // namespace

WindowedGame::WindowedGame(const RunOptions& options) : options_(options) {
  // The window and its GL context take the longest to come up: the font, the sounds and the
  // session with its first scene are made on workers meanwhile.
  auto font = FontAtlas::loadInBackground(assetPath(options_.assetFolder, kUiFontAsset));
  registerGameContent();
  clips_ = ClipLibrary::instance().makeAllInBackground();
  GameSession::Setup setup;
  setup.dataFolder = options_.dataFolder;
  setup.assetFolder = options_.assetFolder;
  // A played game opens behind its loading bar; --scene names the scene to start on exactly.
  setup.scene = options_.sceneGiven ? options_.scene : "loading";
  setup.seed = options_.seed;
  setup.language = options_.language;
  setup.headless = false;  // a played game reaches the addresses its scene names
  setup.settings = options_.settings;
  setup.commitLog = options_.commitLogFile;

  WindowConfig config;
  config.width = options_.windowWidth;
  config.height = options_.windowHeight;
  config.fullscreen = options_.fullscreen;
  // Shown once the session has said where the player left it (the data folder is the session's).
  config.hidden = true;
  std::string error;
  // The session reads numbers from text: it starts once the video system has put the locale
  // back. Nothing on this thread logs until the session is here: the log is the session's.
  const bool video = Window::startVideo(config, &error);
  auto session = startBackgroundWork([setup] { return std::make_unique<GameSession>(setup); });
  if (video) window_ = Window::open(config, &error);
  session_ = session.get();  // a scene error still outranks a missing display
  script_.emplace(options_);
  if (!window_) throw std::runtime_error(error);
  placeWindow();
#ifndef __EMSCRIPTEN__  // a page names its own icon
  if (std::string why; !window_->setIcon(assetPath(options_.assetFolder, kWindowIconAsset), &why))
    logLine("the window has no icon: " + why);
#endif
  logLine("drawing with OpenGL " + window_->glDescription() + (window_->vsync() ? ", vsync on" : ", frame cap"));
  renderer_ = GlRenderer::create(&error, std::move(font));
  if (!renderer_) throw std::runtime_error(error);
  renderer_->setQuality(&engine().quality);
  if (renderer_->softwareRasterizer()) {
    renderer_->limitSamples(1);
    logLine("a software rasterizer: drawing without multisampling");
  }
  audio_ = SdlAudioDevice::open(engine().mixer, engine().mixerFollowsFrames);
  engine().inputPhase = [this](Engine& e) { deliverInputs(e); };
  // An advertisement on screen takes the pointer for its own buttons.
  session_->ads().stageInput = [this](Engine& stage) {
    input_.writeTo(stage.input);
    // The advertisement's buttons look pressed where the press landed.
    if (stage.input.ui.presses > 0) stage.input.ui.position = stage.input.ui.pressAt[0];
    dispatchUiInput(stage.scene, stage.input);
  };
}

std::string WindowedGame::placementFile() const { return session_->dataFolder() + "/" + WindowPlacement::kFileName; }

void WindowedGame::placeWindow() {
  // The command line outranks memory, and a picture for a tool is taken at the size it asks for.
  const bool remembered = !options_.windowGiven && !options_.fullscreen && options_.screenshotFile.empty();
  if (remembered) {
    std::string problem;
    if (auto p = readWindowPlacement(placementFile(), &problem))
      window_->place(*p);
    else if (!problem.empty())
      logLine(problem);
  }
  window_->show();
#ifndef __EMSCRIPTEN__  // a page lays out its own canvas
  // A size the player did not ask for this time (the default, or one left on a larger screen)
  // must not put the window's buttons off a small screen.
  if (!options_.windowGiven && options_.screenshotFile.empty() && window_->fitOnScreen()) {
    const WindowPlacement p = window_->placement();
    logLine("the window is made " + std::to_string(p.width) + "x" + std::to_string(p.height) + " to fit the screen");
  }
#endif
}

void WindowedGame::rememberPlacement() {
  if (!options_.screenshotFile.empty()) return;
  std::string why;
  if (!writeWindowPlacement(placementFile(), window_->placement(), &why)) logLine(why);
}

WindowedGame::~WindowedGame() {
  // The sound callback reads the mixer: stop it before the engine goes.
  audio_.reset();
  renderer_.reset();
  window_.reset();
  session_.reset();
}

void WindowedGame::deliverInputs(Engine& e) {
  input_.writeTo(e.input);
  // The player's presses reach the buttons (or the egg) before the script's.
  dispatchUiInput(e.scene, e.input);
  if (!script_->deliver(e, clock_)) error_ = script_->error();
}

bool WindowedGame::takeScreenshot() {
  std::string error;
  if (!renderer_->readView().writePng(options_.screenshotFile, &error)) {
    error_ = error;
    return false;
  }
  logLine("screenshot written to " + options_.screenshotFile);
  return true;
}

int WindowedGame::run() {
  while (frame()) {
    window_->waitForFrameCap();
  }
  return finish();
}

bool WindowedGame::frame() {
  using clock = std::chrono::steady_clock;
  if (!window_->pumpEvents(&input_)) return false;
  if (window_->resizedSinceLastAsk()) engine().quality.applyExpensiveChanges();
  const auto now = clock::now();
  // The first frame has no previous one: give it a whole frame rather than zero time.
  const double elapsed = first_ ? 1.0 / 60.0 : std::chrono::duration<double>(now - last_).count();
  last_ = now;
  // While an advertisement covers the screen the game is suspended: no game frame, no game time.
  Engine* ad = session_->ads().advance(elapsed) ? session_->ads().stage() : nullptr;
  if (!ad) engine().frame(elapsed);
  clock_ += elapsed;
  ++frames_;
  if (!error_.empty()) return false;
  // After the frame, so the run has paused itself (the input phase saw the window go) first.
  if (window_->backgroundedSinceLastAsk()) engine().sendToBackground();
  const Engine& shown = ad ? *ad : engine();
  renderer_->draw(shown.scene, shown.input, window_->drawableWidth(), window_->drawableHeight());
  const bool shoot = !options_.screenshotFile.empty() && !screenshotTaken_ && clock_ + kEps >= options_.screenshotAt;
  if (shoot) {
    screenshotTaken_ = true;
    if (!takeScreenshot()) return false;
  }
  window_->swap();
  // What the released compiler and then the warm-up freed, handed back once the frame is shown
  // rather than at the next scene load.
  if (first_ || renderer_->warmedUpInLastDraw()) returnFreedMemory();
  if (first_) {
    logLine("first frame shown " + std::to_string(static_cast<long>(msSinceStart())) + " ms after start");
    first_ = false;
    shownScene_ = engine().scene.name();
  } else if (engine().scene.name() != shownScene_) {
    // A click on what this frame shows reaches the new scene: start-up ends here for a player.
    shownScene_ = engine().scene.name();
    logLine("scene '" + std::filesystem::path(shownScene_).stem().string() + "' first shown " +
            std::to_string(static_cast<long>(msSinceStart())) + " ms after start");
  }
  if (options_.fpsCap > 0) {
    Application capped = engine().app;
    capped.targetFrameRate = std::min(capped.targetFrameRate > 0 ? capped.targetFrameRate : 60, options_.fpsCap);
    window_->apply(capped);
  } else {
    window_->apply(engine().app);
  }
  if (engine().app.quitRequested) return false;
  if (options_.secondsGiven && clock_ + kEps >= options_.seconds) return false;
  if (shoot && !options_.secondsGiven) return false;
  return true;
}

int WindowedGame::finish() {
  engine().quit();  // quit hooks run once, however the game ended
  rememberPlacement();
  if (clock_ > 0)
    logLine(std::to_string(frames_) + " frames in " + std::to_string(clock_) + " s (" +
            std::to_string(static_cast<int>(frames_ / clock_ + 0.5)) + " a second)");
  if (!error_.empty()) {
    reportFatalError(error_);
    return 2;
  }
  return 0;
}

int runWindowedMain(const RunOptions& options) {
  try {
#ifdef __EMSCRIPTEN__
    playInBrowser(std::make_unique<WindowedGame>(options));
    return 0;
#else
    WindowedGame game(options);
    return game.run();
#endif
  } catch (const SceneError& e) {
    reportFatalError(std::string("scene error: ") + e.what());
    return 1;
  } catch (const std::exception& e) {
    reportFatalError(e.what());
    return 2;
  }
}

int runHeadlessScreenshotMain(const RunOptions& options) {
  RunOptions o = options;
  if (!o.secondsGiven) o.seconds = o.screenshotAt;
  std::unique_ptr<HeadlessRun> run;
  std::unique_ptr<Window> window;
  std::unique_ptr<GlRenderer> renderer;
  try {
    run = std::make_unique<HeadlessRun>(o);
    WindowConfig config;
    config.offscreen = true;
    config.width = o.windowWidth;
    config.height = o.windowHeight;
    std::string error;
    window = Window::open(config, &error);
    if (!window) throw std::runtime_error(error);
    renderer = GlRenderer::create(&error, FontAtlas::loadInBackground(assetPath(o.assetFolder, kUiFontAsset)));
    if (!renderer) throw std::runtime_error(error);
  } catch (const SceneError& e) {
    std::cerr << "eggspire: scene error: " << e.what() << '\n';
    return 1;
  } catch (const std::exception& e) {
    std::cerr << "eggspire: " << e.what() << '\n';
    return 2;
  }
  // The picture shows a frame that ran: at --at 0 that is the first one.
  if (run->frames() == 0) run->frame();
  bool ok = run->runUntil(o.screenshotAt);
  if (ok) {
    Engine* ad = run->session().ads().stage();  // an advertisement on screen is what is seen
    const Engine& shown = ad ? *ad : run->engine();
    renderer->draw(shown.scene, shown.input, window->drawableWidth(), window->drawableHeight());
    std::string error;
    if (!renderer->readView().writePng(o.screenshotFile, &error)) {
      std::cerr << "eggspire: " << error << '\n';
      return 1;
    }
    logLine("screenshot written to " + o.screenshotFile);
    ok = run->runUntil(o.seconds);
  }
  return finishHeadlessRun(*run, ok, o);
}

}  // namespace egg
