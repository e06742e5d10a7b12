// The devices around the GL view: the portrait layout, pointer and keys from SDL events, the
// SDL sound device pulling the mixer, the quality levels the renderer follows, and fullscreen
// and back on an X display with and without a window manager.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "platform/app/window.hpp"
#include "platform/app/x11_desktop.hpp"
#include "platform/audio/sdl_audio_device.hpp"
#include "platform/data/asset_folder.hpp"
#include "platform/engine/engine.hpp"
#include "platform/input/sdl_input.hpp"
#include "platform/render/quality.hpp"
#include "platform/ui/ui_pointer.hpp"
#include "platform/ui/ui_widgets.hpp"
#include "tests/support/temp_folder.hpp"
#include "tests/support/test_components.hpp"
#include "tests/support/x_server.hpp"

namespace egg {
namespace {

struct LayoutCase {
  int w, h;
  Viewport want;
};

TEST(GlLayout, PortraitViewIsTheLargestCentredNineBySixteenBox) {
  const LayoutCase cases[] = {
      {1080, 1920, {0, 0, 1080, 1920}},    // exactly portrait
      {1920, 1080, {656, 0, 608, 1080}},   // landscape: bars left and right
      {1080, 2400, {0, 240, 1080, 1920}},  // a taller phone: bars above and below
      {541, 961, {0, 0, 541, 962 - 1}},    // rounding stays inside the window
      {0, 0, {0, 0, 0, 0}},                // minimised
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    const Viewport v = fitPortrait(c.w, c.h);
    EXPECT_LE(v.x + v.width, c.w);
    EXPECT_LE(v.y + v.height, c.h);
    if (c.w == 541) {
      EXPECT_EQ(v.width, 541);
      EXPECT_NEAR(v.height, 961.8, 1.0);
    } else {
      EXPECT_EQ(v, c.want);
    }
  }
}

TEST(GlLayout, WindowPointsMapToCanvasPixelsThroughDpiAndBars) {
  CanvasMapping hiDpi{vec2(540, 960), vec2(1080, 1920), fitPortrait(1080, 1920)};
  EXPECT_EQ(hiDpi.fromWindowPoint(270, 480), vec2(540, 960));
  EXPECT_EQ(hiDpi.fromWindowPoint(0, 960), vec2(0, 0));  // bottom left: canvas y is up
  EXPECT_EQ(hiDpi.fromNormalized(1.f, 0.f), vec2(1080, 1920));

  CanvasMapping wide{vec2(1920, 1080), vec2(1920, 1080), fitPortrait(1920, 1080)};
  const vec2 centre = wide.fromWindowPoint(960, 540);
  EXPECT_NEAR(centre.x, 540, 1.f);
  EXPECT_NEAR(centre.y, 960, 1.f);
  EXPECT_LT(wide.fromWindowPoint(100, 540).x, 0.f) << "a press on the left bar is off the canvas";
}

// SDL events through the device and the UI's pass, as the window's input phase runs them, on a
// canvas with one button at the top centre (window points 220..320 x 50..150).
class GlInput : public ::testing::Test {
protected:
  void SetUp() override {
    test::registerTestComponents();
    GameObject& canvas = e.scene.createObject("Canvas");
    GameObject& b = e.scene.createObject("Button", &canvas);
    auto& rt = b.addComponent<RectTransform>();
    rt.anchoredPosition = vec2(0, 760);  // centre (540, 1720)
    rt.size = vec2(200, 200);
    b.addComponent<Image>();
    button = &b.addComponent<test::TestRecorder>();
    MethodBinding click;
    click.ref.assign(button);
    click.method = "Count";
    b.addComponent<Button>().onClick.push_back(std::move(click));
  }
  SDL_Event mouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.which = which;
    e.button.x = x;
    e.button.y = y;
    return e;
  }
  SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
  }
  SDL_Event key(Uint32 type, SDL_Scancode code, bool repeat = false) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.scancode = code;
    e.key.repeat = repeat ? 1 : 0;
    return e;
  }
  void frame() {
    in.writeTo(e.input);
    presses.assign(e.input.ui.pressAt.begin(), e.input.ui.pressAt.begin() + e.input.ui.presses);
    const int before = button->calls;
    dispatchUiInput(e.scene, e.input);
    clicks = button->calls - before;
    state = e.input;
    EXPECT_EQ(state.ui.presses, 0) << "the UI's pass uses the presses up";
    // The UI's drags and pressed looks follow the same held pointer as the game's tap.
    EXPECT_EQ(state.ui.down, state.tap.down);
    EXPECT_EQ(state.ui.position, state.tap.position);
  }
  CanvasMapping map{vec2(540, 960), vec2(540, 960), fitPortrait(540, 960)};
  SdlInput in;
  Engine e;
  test::TestRecorder* button = nullptr;
  InputState state;
  std::vector<vec2> presses;  // what the device handed the UI in the last frame
  int clicks = 0;             // clicks the button took in the last frame
};

TEST_F(GlInput, LeftMouseIsATapWhereNoButtonIsPressedAtThePlaceOfThePress) {
  in.handle(mouse(SDL_MOUSEBUTTONDOWN, 270, 960), map);
  in.handle(mouse(SDL_MOUSEMOTION, 500, 0), map);
  frame();
  EXPECT_TRUE(state.tap.pressedThisFrame);
  EXPECT_TRUE(state.tap.down);
  EXPECT_EQ(presses, std::vector<vec2>{vec2(540, 0)});
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(state.tap.position, vec2(1000, 1920));
  frame();
  EXPECT_FALSE(state.tap.pressedThisFrame) << "one press is one tap";
  EXPECT_TRUE(presses.empty()) << "and one press";
  EXPECT_TRUE(state.tap.down);
  in.handle(mouse(SDL_MOUSEBUTTONUP, 500, 0), map);
  frame();
  EXPECT_FALSE(state.tap.down);
}

// A press that a button takes is the button's alone, for mouse and finger alike; a press beside
// it in the same frame is still the egg's.
TEST_F(GlInput, APressOnAButtonClicksItAndIsNoTap) {
  struct Case {
    const char* what;
    std::vector<SDL_Event> events;
    int clicks;
    bool tap;
  };
  const float fx = 270.f / 540, fy = 100.f / 960;  // the button's centre as a finger sees it
  const Case cases[] = {
      {"mouse on the button", {mouse(SDL_MOUSEBUTTONDOWN, 270, 100)}, 1, false},
      {"finger on the button", {finger(SDL_FINGERDOWN, 3, fx, fy)}, 1, false},
      {"mouse on the button's edge", {mouse(SDL_MOUSEBUTTONDOWN, 221, 149)}, 1, false},
      {"mouse just beside it", {mouse(SDL_MOUSEBUTTONDOWN, 218, 100)}, 0, true},
      {"two fast clicks on it",
       {mouse(SDL_MOUSEBUTTONDOWN, 270, 100), mouse(SDL_MOUSEBUTTONUP, 270, 100), mouse(SDL_MOUSEBUTTONDOWN, 270, 100)},
       2,
       false},
      {"a finger on it, another beside it",
       {finger(SDL_FINGERDOWN, 3, fx, fy), finger(SDL_FINGERDOWN, 4, 0.5f, 0.5f)},
       1,
       true},
      {"Space with the mouse resting on it",
       {mouse(SDL_MOUSEMOTION, 270, 100), key(SDL_KEYDOWN, SDL_SCANCODE_SPACE)},
       0,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const SDL_Event& ev : c.events) in.handle(ev, map);
    frame();
    EXPECT_EQ(clicks, c.clicks);
    EXPECT_EQ(state.tap.pressedThisFrame, c.tap);
    // Let go of everything before the next case.
    in.handle(mouse(SDL_MOUSEBUTTONUP, 270, 100), map);
    in.handle(key(SDL_KEYUP, SDL_SCANCODE_SPACE), map);
    in.handle(finger(SDL_FINGERUP, 3, fx, fy), map);
    in.handle(finger(SDL_FINGERUP, 4, 0.5f, 0.5f), map);
    frame();
  }
}

TEST_F(GlInput, PressAndReleaseInOneFrameStillTaps) {
  in.handle(mouse(SDL_MOUSEBUTTONDOWN, 10, 10), map);
  in.handle(mouse(SDL_MOUSEBUTTONUP, 10, 10), map);
  frame();
  EXPECT_TRUE(state.tap.pressedThisFrame);
  EXPECT_FALSE(state.tap.down);
}

TEST_F(GlInput, OtherButtonsAndMouseEventsMadeFromTouchesAreIgnored) {
  in.handle(mouse(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_BUTTON_RIGHT), map);
  in.handle(mouse(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID), map);
  frame();
  EXPECT_FALSE(state.tap.pressedThisFrame);
  EXPECT_FALSE(state.tap.down);
}

TEST_F(GlInput, SpaceTapsWithoutClickingAndEscapeIsThePauseKeyOnce) {
  in.handle(key(SDL_KEYDOWN, SDL_SCANCODE_SPACE), map);
  in.handle(key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE), map);
  frame();
  EXPECT_TRUE(state.tap.pressedThisFrame);
  EXPECT_TRUE(state.tap.down);
  EXPECT_TRUE(presses.empty()) << "Space must not press whatever button is under the mouse";
  EXPECT_TRUE(state.ui.escapePressedThisFrame);
  in.handle(key(SDL_KEYDOWN, SDL_SCANCODE_SPACE, true), map);
  in.handle(key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE, true), map);
  frame();
  EXPECT_FALSE(state.tap.pressedThisFrame) << "key repeat is not a new tap";
  EXPECT_FALSE(state.ui.escapePressedThisFrame);
  in.handle(key(SDL_KEYUP, SDL_SCANCODE_SPACE), map);
  frame();
  EXPECT_FALSE(state.tap.down);
}

TEST_F(GlInput, FirstFingerIsThePointerAndEveryFingerTaps) {
  in.handle(finger(SDL_FINGERDOWN, 7, 0.5f, 0.5f), map);
  frame();
  EXPECT_TRUE(state.tap.pressedThisFrame);
  EXPECT_EQ(presses, std::vector<vec2>{vec2(540, 960)});
  in.handle(finger(SDL_FINGERDOWN, 8, 0.f, 0.f), map);
  in.handle(finger(SDL_FINGERMOTION, 8, 0.1f, 0.1f), map);
  frame();
  EXPECT_TRUE(state.tap.pressedThisFrame);
  EXPECT_EQ(state.tap.position, vec2(540, 960)) << "the second finger moved the pointer";
  in.handle(finger(SDL_FINGERUP, 8, 0.1f, 0.1f), map);
  frame();
  EXPECT_TRUE(state.tap.down) << "the first finger is still down";
  in.handle(finger(SDL_FINGERUP, 7, 0.5f, 0.5f), map);
  frame();
  EXPECT_FALSE(state.tap.down);
}

TEST_F(GlInput, LosingFocusReleasesWhatIsHeld) {
  in.handle(mouse(SDL_MOUSEBUTTONDOWN, 10, 10), map);
  in.handle(key(SDL_KEYDOWN, SDL_SCANCODE_SPACE), map);
  SDL_Event lost{};
  lost.type = SDL_WINDOWEVENT;
  lost.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  in.handle(lost, map);
  frame();
  EXPECT_FALSE(state.tap.down);
}

// Focus lost, minimised, hidden or going to the background: each sends the game away once.
TEST_F(GlInput, EveryWayOfLeavingTheWindowSendsTheGameAwayOnce) {
  const Uint8 windowEvents[] = {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_HIDDEN};
  for (Uint8 ev : windowEvents) {
    SCOPED_TRACE(static_cast<int>(ev));
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = ev;
    in.handle(e, map);
    frame();
    EXPECT_TRUE(state.ui.sentAwayThisFrame);
    frame();
    EXPECT_FALSE(state.ui.sentAwayThisFrame);
  }
  for (Uint32 type : {SDL_APP_WILLENTERBACKGROUND, SDL_APP_DIDENTERBACKGROUND}) {
    in.handle(mouse(SDL_MOUSEBUTTONDOWN, 10, 10), map);
    SDL_Event e{};
    e.type = type;
    in.handle(e, map);
    frame();
    EXPECT_TRUE(state.ui.sentAwayThisFrame);
    EXPECT_FALSE(state.tap.down) << "a press held as the app went away never reports its release";
  }
  SDL_Event gained{};
  gained.type = SDL_WINDOWEVENT;
  gained.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
  in.handle(gained, map);
  frame();
  EXPECT_FALSE(state.ui.sentAwayThisFrame) << "coming back resumes nothing by itself";
}

TEST(GlAudioDevice, CallbackPlaysSoundsOutInRealTimeAndHandsTheMixerBack) {
  Engine e;
  const SourceId src = e.mixer.createSource();
  {
    auto device = SdlAudioDevice::open(e.mixer, e.mixerFollowsFrames);
    ASSERT_NE(device, nullptr);
    EXPECT_FALSE(e.mixerFollowsFrames);
    EXPECT_EQ(device->sampleRate(), Mixer::kSampleRate);
    auto clip = std::make_shared<AudioClip>("beep", std::vector<float>(Mixer::kSampleRate / 5, 0.25f));  // 0.2 s
    const auto start = std::chrono::steady_clock::now();
    e.mixer.play(src, clip, false);
    EXPECT_TRUE(e.mixer.isPlaying(src));
    while (e.mixer.isPlaying(src) && std::chrono::steady_clock::now() - start < std::chrono::seconds(5))
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_FALSE(e.mixer.isPlaying(src)) << "the device never pulled the sound through";
    // A driver that pulled as fast as it could would end the sound long before its time.
    EXPECT_GT(took, 0.1) << "on " << device->driver();
    EXPECT_GE(device->framesRendered(), static_cast<uint64_t>(Mixer::kSampleRate / 5));
  }
  EXPECT_TRUE(e.mixerFollowsFrames);
}

TEST(GlQualityLevels, StepsByOneAndStaysInRange) {
  QualityLevels q;
  EXPECT_EQ(q.level(), QualityLevels::kDefaultLevel);
  for (int i = 0; i < q.count() + 2; ++i) q.decreaseLevel();
  EXPECT_EQ(q.level(), 0);
  q.increaseLevel();
  EXPECT_EQ(q.level(), 1);
  for (int i = 0; i < q.count() + 2; ++i) q.increaseLevel();
  EXPECT_EQ(q.level(), q.count() - 1);
  // Lower levels never cost more than higher ones.
  const auto t = QualityLevels::table();
  for (size_t i = 1; i < t.size(); ++i) {
    EXPECT_GE(t[i].renderScale, t[i - 1].renderScale);
    EXPECT_GE(t[i].msaaSamples, t[i - 1].msaaSamples);
    EXPECT_GE(t[i].particleBudget, t[i - 1].particleBudget);
  }
}

TEST(GlQualityLevels, MultisamplingChangesOnlyWhenApplied) {
  QualityLevels q;
  const int start = q.appliedMsaaSamples();
  q.setLevel(q.count() - 1);
  EXPECT_EQ(q.appliedMsaaSamples(), start);
  q.decreaseLevel(true);
  EXPECT_EQ(q.appliedMsaaSamples(), q.current().msaaSamples);
  q.setLevel(0);
  q.applyExpensiveChanges();
  EXPECT_EQ(q.appliedMsaaSamples(), 1);
}

// The window shows the icon the build drew; a file that is no picture is refused by name.
TEST(GlWindowIcon, TakesTheShippedIconAndRefusesWhatIsNoPicture) {
  WindowConfig config;
  config.offscreen = true;
  config.width = 64;
  config.height = 64;
  std::string error;
  auto window = Window::open(config, &error);
  if (!window) GTEST_SKIP() << "no offscreen GL context: " << error;
  const std::string shipped = builtInAssetFolder() + "/" + kWindowIconAsset;
  EXPECT_TRUE(window->setIcon(shipped, &error)) << error;

  test::TempFolder dir;
  std::ofstream(dir.file("icon.png")) << "not a picture";
  for (const std::string& bad : {dir.file("icon.png"), dir.file("missing.png")}) {
    std::string why;
    EXPECT_FALSE(window->setIcon(bad, &why)) << bad;
    EXPECT_NE(why.find("'" + bad + "'"), std::string::npos) << why;
  }
}

struct Sizes {
  int serverW = 0, serverH = 0, drawableW = 0, drawableH = 0;
};

// Pumps the window's events until the server and SDL agree on `w` x `h`, or 5 s have gone.
Sizes settle(Window& window, int w, int h) {
  Sizes s;
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  do {
    window.pumpEvents(nullptr);
    window.swap();
    x11WindowSize(SDL_GL_GetCurrentWindow(), s.serverW, s.serverH);
    s.drawableW = window.drawableWidth();
    s.drawableH = window.drawableHeight();
    if (s.serverW == w && s.serverH == h && s.drawableW == w && s.drawableH == h) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  } while (std::chrono::steady_clock::now() < giveUp);
  return s;
}

constexpr const char* kCaseVariable = "EGGSPIRE_FULLSCREEN_CASE";

// F11 and back, twice, on an X display of its own: the window as the X server has it, the
// drawable the view is laid out in and the mode the game reports agree. Run by the test below in
// a process of its own (the video system stays with its display for the process's life).
TEST(WindowFullscreenOnX, RoundTrip) {
  const char* which = std::getenv(kCaseVariable);
  if (!which) GTEST_SKIP() << "run by WindowFullscreen.* in a process of its own";
  const bool withManager = std::string(which) == "openbox";
  test::XServer x("1280x1024x24");
  if (x.display().empty()) GTEST_SKIP() << "Xvfb is not installed";
  setenv("DISPLAY", x.display().c_str(), 1);
  unsetenv("WAYLAND_DISPLAY");
  test::ChildProcess manager;
  if (withManager && !manager.start({"openbox"})) GTEST_SKIP() << "openbox is not installed";
  // The manager up before the window is made: a window mapped while a manager is still taking
  // over the screen can stay unmapped, and the video system then waits for it forever.
  const auto managerDue = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (withManager && x11WithoutWindowManager(x.display().c_str()) && std::chrono::steady_clock::now() < managerDue)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_EQ(x11WithoutWindowManager(x.display().c_str()), !withManager);

  std::string error;
  WindowConfig config;
  config.width = 540;
  config.height = 960;
  auto window = Window::open(config, &error);
  ASSERT_TRUE(window) << error;
  SDL_Window* sdl = SDL_GL_GetCurrentWindow();
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (withManager && x11WithoutWindowManager(sdl) && std::chrono::steady_clock::now() < giveUp)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_EQ(x11WithoutWindowManager(sdl), !withManager);

  Sizes s = settle(*window, 540, 960);
  ASSERT_EQ(s.serverW, 540);
  window->resizedSinceLastAsk();
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(::testing::Message() << "round " << round);
    window->toggleFullscreen();
    s = settle(*window, 1280, 1024);
    EXPECT_TRUE(window->fullscreen());
    EXPECT_EQ(s.serverW, 1280) << "the window covers the screen";
    EXPECT_EQ(s.serverH, 1024);
    EXPECT_EQ(s.drawableW, s.serverW) << "the view is laid out in the window the server shows";
    EXPECT_EQ(s.drawableH, s.serverH);
    EXPECT_EQ(window->view(), fitPortrait(1280, 1024));
    EXPECT_TRUE(window->resizedSinceLastAsk());

    window->toggleFullscreen();
    s = settle(*window, 540, 960);
    EXPECT_FALSE(window->fullscreen());
    EXPECT_EQ(s.serverW, 540) << "back at the windowed size";
    EXPECT_EQ(s.serverH, 960);
    EXPECT_EQ(s.drawableW, 540);
    EXPECT_EQ(s.drawableH, 960);
    EXPECT_EQ(window->view(), fitPortrait(540, 960));
    EXPECT_TRUE(window->resizedSinceLastAsk());
  }
}

// With and without a window manager.
class WindowFullscreen : public ::testing::TestWithParam<bool> {};

TEST_P(WindowFullscreen, FullscreenAndBackShowTheWholeView) {
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  ASSERT_GT(n, 0);
  self[n] = 0;
  test::TempFolder dir;
  const std::string log = dir.file("child.log");
  const std::string cmd = std::string(kCaseVariable) + "=" + (GetParam() ? "openbox" : "none") + " '" + self +
                          "' --gtest_filter=WindowFullscreenOnX.RoundTrip >'" + log + "' 2>&1";
  const int status = std::system(cmd.c_str());
  std::ifstream in(log);
  const std::string output((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (output.find("[  SKIPPED ]") != std::string::npos) GTEST_SKIP() << output;
  EXPECT_EQ(status, 0) << output;
  EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
}

INSTANTIATE_TEST_SUITE_P(WindowManager, WindowFullscreen, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Openbox" : "None"; });

}  // namespace
}  // namespace egg
