#pragma once
#include <functional>
#include <memory>
#include <string>

#include "platform/app/application.hpp"
#include "platform/audio/mixer.hpp"
#include "platform/core/random.hpp"
#include "platform/core/routine_scheduler.hpp"
#include "platform/core/scene.hpp"
#include "platform/core/time.hpp"
#include "platform/data/scene_builder.hpp"
#include "platform/input/input_state.hpp"
#include "platform/render/quality.hpp"

namespace egg {

class PreferenceStore;
class PhysicsWorld;
class RenderWorld;
class WebService;
struct Settings;
class AdService;
class AddressOpener;

// One running game: clocks, the scene, its routines and the services the game reaches through
// the platform. The frame order itself is in platform/engine/frame_loop.cpp.
class Engine {
public:
  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // One frame of real (or virtual) time; see frame_loop.cpp for the order of its phases.
  void frame(double elapsedSeconds);
  // Quit hooks run once, then the application is marked to quit.
  void quit();
  // The app went to the background: background hooks run and the store writes what it holds,
  // since a phone often ends a backgrounded app without a quit.
  void sendToBackground();

  Time time;
  Random random;
  Application app;
  QualityLevels quality;  // rendering quality the game steps up and down; the window applies it
  InputState input;
  RoutineScheduler routines{time};
  Scene scene{time, routines};

  // The services the game reaches. None is ever absent: an engine starts with stand-ins of its
  // own (an empty store in memory, a web that fails every request at once, an ad service with no
  // ads, the built-in settings with no probe host, an opener that only records) and the session
  // wires the real ones in, in one place (app/game_session.cpp). A wired service must outlive the
  // engine.
  PreferenceStore& prefs() const { return *prefs_; }
  WebService& web() const { return *web_; }
  const Settings& settings() const { return *settings_; }
  AdService& ads() const { return *ads_; }
  AddressOpener& addresses() const { return *addresses_; }
  void wirePrefs(PreferenceStore& store) { prefs_ = &store; }
  void wireWeb(WebService& web) { web_ = &web; }
  void wireSettings(const Settings& settings) { settings_ = &settings; }
  void wireSettings(const Settings&&) = delete;  // a temporary would be gone by the next read
  void wireAds(AdService& ads) { ads_ = &ads; }
  void wireAddresses(AddressOpener& addresses) { addresses_ = &addresses; }

  // The physics and render worlds (owned by the session; absent in tests that need none) are
  // services of the scene: PhysicsWorld and RenderWorld provide themselves there.
  PhysicsWorld* physics() const { return scene.services().find<PhysicsWorld>(); }
  RenderWorld* render() const { return scene.services().find<RenderWorld>(); }
  Mixer mixer;
  // Without a sound device the mixer follows the frames' unscaled time, so sounds end on time.
  bool mixerFollowsFrames = true;
  std::string dataFolder;

  // Devices and scripts plug in here: input before the frame's hooks, a world of their own inside
  // each fixed step (after the physics world), drawing after the late-frame hooks.
  std::function<void(Engine&)> inputPhase;
  std::function<void(Engine&, float)> physicsStep;
  std::function<void(Engine&)> renderPhase;
  // Runs last in every frame, once the destroyed objects are gone: the one place where a whole
  // new scene may replace the current one (background scene loads finish here).
  std::function<void(Engine&)> endOfFramePhase;

  void resetSceneClock() { time.sinceSceneLoad = 0; }
  bool quitHooksRan() const { return quitDone_; }

private:
  struct StandIns;

  void advanceClocks(double elapsed);
  BlueprintFactory templates_;
  bool quitDone_ = false;
  std::unique_ptr<StandIns> standIns_;
  PreferenceStore* prefs_;
  WebService* web_;
  const Settings* settings_;
  AdService* ads_;
  AddressOpener* addresses_;
};

}  // namespace egg
