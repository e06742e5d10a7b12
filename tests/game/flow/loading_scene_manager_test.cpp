// Background scene loading: the platform's loads on plain scene files, and the loading scene
// handing over to the real game scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <thread>
#include <vector>

#include "game/flow/level_manager.hpp"
#include "game/flow/loading_scene_manager.hpp"
#include "platform/core/game_object.hpp"
#include "platform/core/log.hpp"
#include "platform/data/scene_loader.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/scene_loading.hpp"
#include "platform/ui/ui_widgets.hpp"
#include "tests/support/game_harness.hpp"
#include "tests/support/temp_folder.hpp"

namespace egg {
namespace {

using test::GameHarness;
using test::TempFolder;

bool logHas(const std::string& part) {
  for (const auto& l : Log::instance().lines())
    if (l.find(part) != std::string::npos) return true;
  return false;
}

// Runs frames (each a little apart in real time, as the worker needs some) until `done` holds;
// false when the worker never got there.
template <class F>
bool framesUntil(Engine& e, F done, double dt = 1.0 / 60.0) {
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done()) {
    if (std::chrono::steady_clock::now() > giveUp) return false;
    e.frame(dt);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

struct SceneFiles {
  TempFolder dir;
  std::string write(const std::string& name, const std::string& text) {
    const std::string path = dir.path() + "/" + name + ".json";
    std::ofstream(path) << text;
    return path;
  }
};

TEST(SceneLoading, ReplacesTheSceneAtAFrameEndKeepingSurvivorsAndResettingTheSceneClock) {
  SceneFiles files;
  Engine e;
  loadSceneFile(e, files.write("first", R"({"objects": [{"name": "Old"}, {"name": "Kept"}]})"));
  files.write("second", R"({"objects": [{"name": "New", "children": [{"name": "Child"}]}]})");
  e.scene.keepAcrossLoads(*e.scene.findByPath("Kept"));
  e.frame(0.5);

  auto op = loadSceneInBackground(e, "second");
  EXPECT_EQ(op->path(), files.dir.path() + "/second.json");
  EXPECT_FLOAT_EQ(op->progress(), 0.f);
  EXPECT_FALSE(op->isDone());
  ASSERT_TRUE(framesUntil(e, [&] { return op->isDone(); }));

  EXPECT_TRUE(op->error().empty()) << op->error();
  EXPECT_FLOAT_EQ(op->progress(), 1.f);
  EXPECT_EQ(e.scene.findByPath("Old"), nullptr);
  EXPECT_NE(e.scene.findByPath("Kept"), nullptr);
  EXPECT_NE(e.scene.findByPath("New/Child"), nullptr);
  EXPECT_EQ(e.scene.name(), op->path());
  EXPECT_DOUBLE_EQ(e.time.sinceSceneLoad, 0.0);  // the swap was the last thing the frame did
}

TEST(SceneLoading, HeldLoadWaitsAtNineTenthsAndProgressOnlyChangesBetweenFrames) {
  SceneFiles files;
  Engine e;
  loadSceneFile(e, files.write("first", R"({"objects": [{"name": "Old"}]})"));
  files.write("second", R"({"objects": [{"name": "New"}]})");
  sceneLoadSettings(e).holdActivation = true;
  auto op = loadSceneInBackground(e, "second");
  // Whatever the worker does meanwhile, the figure of this frame stays.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FLOAT_EQ(op->progress(), 0.f);

  float last = 0;
  ASSERT_TRUE(framesUntil(e, [&] {
    EXPECT_GE(op->progress(), last);
    last = op->progress();
    return last >= 0.9f;
  }));
  for (int i = 0; i < 5; ++i) e.frame(1.0 / 60);
  EXPECT_FLOAT_EQ(op->progress(), 0.9f);
  EXPECT_FALSE(op->isDone());
  EXPECT_NE(e.scene.findByPath("Old"), nullptr);

  sceneLoadSettings(e).holdActivation = false;
  e.frame(1.0 / 60);
  EXPECT_TRUE(op->isDone());
  EXPECT_NE(e.scene.findByPath("New"), nullptr);
  EXPECT_EQ(e.scene.findByPath("Old"), nullptr);
}

TEST(SceneLoading, LoadsFinishInOrderOnePerFrame) {
  SceneFiles files;
  Engine e;
  loadSceneFile(e, files.write("first", R"({"objects": [{"name": "A"}]})"));
  files.write("b", R"({"objects": [{"name": "B"}]})");
  files.write("c", R"({"objects": [{"name": "C"}]})");
  sceneLoadSettings(e).waitForParse = true;
  auto b = loadSceneInBackground(e, "b");
  auto c = loadSceneInBackground(e, "c");
  e.frame(1.0 / 60);
  EXPECT_TRUE(b->isDone());
  EXPECT_FALSE(c->isDone());
  EXPECT_FLOAT_EQ(c->progress(), 0.9f);
  EXPECT_NE(e.scene.findByPath("B"), nullptr);
  e.frame(1.0 / 60);
  EXPECT_TRUE(c->isDone());
  EXPECT_EQ(e.scene.findByPath("B"), nullptr);
  EXPECT_NE(e.scene.findByPath("C"), nullptr);
}

TEST(SceneLoading, FailuresLeaveTheCurrentSceneAndSayWhy) {
  SceneFiles files;
  files.write("syntax", R"({"objects": [)");
  files.write("badref", R"({"objects": [{"name": "X", "components": [{"type": "NoSuchThing"}]}]})");
  struct Case {
    std::string name, why;
  } cases[] = {{"missing", "cannot open the scene file"},
               {"syntax", "JSON syntax error"},
               {"badref", "NoSuchThing"},
               {"../first", "is not a scene name"},
               {"", "is not a scene name"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Engine e;
    loadSceneFile(e, files.write("first", R"({"objects": [{"name": "Old"}]})"));
    Log::instance().clearKept();
    auto op = loadSceneInBackground(e, c.name);
    ASSERT_TRUE(framesUntil(e, [&] { return op->isDone(); }));
    EXPECT_NE(op->error().find(c.why), std::string::npos) << op->error();
    EXPECT_TRUE(logHas("cannot load the scene '" + c.name + "'"));
    EXPECT_NE(e.scene.findByPath("Old"), nullptr);
  }
}

TEST(SceneLoading, AnEngineGoingAwayMidLoadWaitsForItsWorker) {
  SceneFiles files;
  auto e = std::make_unique<Engine>();
  loadSceneFile(*e, files.write("first", R"({"objects": [{"name": "Old"}]})"));
  auto op = loadSceneInBackground(*e, "first");
  e.reset();  // nothing may run on a dead engine; the handle stays readable
  EXPECT_FALSE(op->isDone());
}

TEST(SceneLoading, APrefetchChangesNothingUntilTheLoadOfItsNameTakesItOver) {
  SceneFiles files;
  Engine e;
  loadSceneFile(e, files.write("first", R"({"objects": [{"name": "Old"}]})"));
  files.write("second", R"({"objects": [{"name": "New"}]})");
  auto ahead = prefetchScene(e, "second");
  EXPECT_EQ(prefetchScene(e, "second"), ahead) << "one prefetch a name";
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  for (int i = 0; i < 5; ++i) e.frame(1.0 / 60);
  EXPECT_NE(e.scene.findByPath("Old"), nullptr);
  EXPECT_EQ(e.scene.findByPath("New"), nullptr);
  EXPECT_FLOAT_EQ(ahead->progress(), 0.f);
  EXPECT_FALSE(ahead->isDone());

  auto op = loadSceneInBackground(e, "second");
  EXPECT_EQ(op, ahead);
  ASSERT_TRUE(framesUntil(e, [&] { return op->isDone(); }));
  EXPECT_TRUE(op->error().empty()) << op->error();
  EXPECT_FLOAT_EQ(op->progress(), 1.f);
  EXPECT_NE(e.scene.findByPath("New"), nullptr);
  EXPECT_EQ(e.scene.findByPath("Old"), nullptr);

  // Taken over once: the next load of the name reads the file again.
  files.write("second", R"({"objects": [{"name": "Changed"}]})");
  loadSceneFile(e, files.dir.path() + "/first.json");
  auto again = loadSceneInBackground(e, "second");
  EXPECT_NE(again, ahead);
  ASSERT_TRUE(framesUntil(e, [&] { return again->isDone(); }));
  EXPECT_NE(e.scene.findByPath("Changed"), nullptr);
}

TEST(SceneLoading, APrefetchOfAnotherNameOrFromAnotherSceneIsNotTakenOver) {
  SceneFiles files;
  Engine e;
  loadSceneFile(e, files.write("first", R"({"objects": [{"name": "Old"}]})"));
  files.write("b", R"({"objects": [{"name": "B"}]})");
  files.write("c", R"({"objects": [{"name": "C"}]})");
  sceneLoadSettings(e).waitForParse = true;
  auto b = prefetchScene(e, "b");
  auto c = loadSceneInBackground(e, "c");
  EXPECT_NE(c, b);
  e.frame(1.0 / 60);
  EXPECT_NE(e.scene.findByPath("C"), nullptr);
  // "b" beside the scene now loaded is another file than "b" beside the first one was.
  SceneFiles elsewhere;
  elsewhere.write("b", R"({"objects": [{"name": "OtherB"}]})");
  loadSceneFile(e, elsewhere.write("third", R"({"objects": [{"name": "Third"}]})"));
  auto other = loadSceneInBackground(e, "b");
  EXPECT_NE(other, b);
  e.frame(1.0 / 60);
  EXPECT_NE(e.scene.findByPath("OtherB"), nullptr);
  EXPECT_EQ(e.scene.findByPath("B"), nullptr);
}

TEST(SceneLoading, APrefetchThatFailsSaysSoOnlyThroughTheLoadThatTakesItOver) {
  SceneFiles files;
  Engine e;
  loadSceneFile(e, files.write("first", R"({"objects": [{"name": "Old"}]})"));
  files.write("broken", R"({"objects": [)");
  Log::instance().clearKept();
  auto ahead = prefetchScene(e, "broken");
  auto missing = prefetchScene(e, "missing");
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  for (int i = 0; i < 5; ++i) e.frame(1.0 / 60);
  EXPECT_FALSE(logHas("cannot load the scene"));
  EXPECT_TRUE(ahead->error().empty());

  auto op = loadSceneInBackground(e, "broken");
  ASSERT_EQ(op, ahead);
  ASSERT_TRUE(framesUntil(e, [&] { return op->isDone(); }));
  EXPECT_NE(op->error().find("JSON syntax error"), std::string::npos) << op->error();
  EXPECT_TRUE(logHas("cannot load the scene 'broken'"));
  EXPECT_FALSE(logHas("cannot load the scene 'missing'")) << "never asked for";
  EXPECT_FALSE(missing->isDone());
  EXPECT_NE(e.scene.findByPath("Old"), nullptr);
}

// The real loading scene in front of the real game scene.
struct LoadingHarness : GameHarness {
  LoadingHarness() {
    options.scene = "loading";
    start();
  }
  LoadingSceneManager& manager() { return one<LoadingSceneManager>(); }
  Image& bar() { return *manager().loadingBar; }
};

TEST(LoadingScene, WaitsATenthOfASecondWithTheBarAsTheSceneHasIt) {
  LoadingHarness h;
  sceneLoadSettings(h.engine()).holdActivation = true;  // the loading scene stays to be looked at
  h.bar().fillAmount = 0.37f;
  h.frames(5);  // 5/60 s
  EXPECT_FALSE(h.manager().async);
  EXPECT_FLOAT_EQ(h.bar().fillAmount, 0.37f);
  h.frames(2);
  ASSERT_TRUE(h.manager().async);
  EXPECT_EQ(h.manager().async->sceneName(), "game");
}

TEST(LoadingScene, BarFollowsTheProgressThenTheGameSceneReplacesTheLoadingScene) {
  LoadingHarness h;
  sceneLoadSettings(h.engine()).holdActivation = true;
  GameObject& kept = h.scene().createObject("KeptAcrossLoads");
  h.scene().keepAcrossLoads(kept);
  ASSERT_TRUE(framesUntil(h.engine(), [&] { return static_cast<bool>(h.manager().async); }));
  std::shared_ptr<SceneLoadOperation> op = h.manager().async;
  Image* bar = &h.bar();
  // The figure changes only between frames: what a frame's hooks read is the figure before it.
  // The frame that asked for the load ran its hooks before there was one, and a scene read ahead
  // may have its figure by that frame's end: the bar follows from the next frame on.
  float before = op->progress();
  bool following = false;
  ASSERT_TRUE(framesUntil(h.engine(), [&] {
    if (following) {
      EXPECT_FLOAT_EQ(bar->fillAmount, before);
    }
    following = true;
    before = op->progress();
    return before >= 0.9f;
  }));
  h.frames(1);
  EXPECT_FLOAT_EQ(bar->fillAmount, 0.9f);
  EXPECT_TRUE(h.scene().findAll<LevelManager>().empty());

  sceneLoadSettings(h.engine()).holdActivation = false;
  h.frames(1);
  ASSERT_TRUE(op->isDone());
  EXPECT_TRUE(op->error().empty()) << op->error();
  EXPECT_TRUE(h.scene().findAll<LoadingSceneManager>().empty());
  EXPECT_EQ(h.scene().findByPath("LoadingCamera"), nullptr);
  EXPECT_EQ(h.scene().findByPath("Canvas/LoadingBarBack"), nullptr);
  EXPECT_NE(h.scene().findByPath("KeptAcrossLoads"), nullptr);
  EXPECT_EQ(h.scene().findAll<LevelManager>().size(), 1u);

  // The game scene starts as it does when launched directly: its menu is up and running.
  h.advance(1.0);
  auto& lm = h.one<LevelManager>();
  EXPECT_TRUE(lm.playButton->activeSelf());
  EXPECT_TRUE(lm.startMusicAudioSource->isPlaying());
  EXPECT_GT(lm.towersAmount, 0);
}

// A headless run waits for the parse: the game scene is in place at the end of the frame that
// asked for it (the seventh: its clock is past the tenth of a second), on every run and machine.
TEST(LoadingScene, AHeadlessRunSwitchesScenesOnAFixedFrameAndRepeatsItsReport) {
  std::vector<nlohmann::json> reports;
  for (int i = 0; i < 3; ++i) {
    LoadingHarness h;
    long inPlaceAt = -1;
    while (inPlaceAt < 0 && h.run->frames() < 60) {
      h.frames(1);
      if (!h.scene().findAll<LevelManager>().empty()) inPlaceAt = h.run->frames();
    }
    EXPECT_EQ(inPlaceAt, 7) << "run " << i;
    h.advance(3.0);
    h.run->quit();
    reports.push_back(h.run->report());
  }
  EXPECT_EQ(reports[1], reports[0]);
  EXPECT_EQ(reports[2], reports[0]);
  const auto& log = reports[0]["log"];
  EXPECT_NE(std::find(log.begin(), log.end(), "scene 'game' in place"), log.end())
      << "no wall-clock figures in a run that must repeat: " << log.dump();
}

TEST(LoadingScene, ASceneThatCannotLoadClosesTheGameWithTheReason) {
  LoadingHarness h;
  h.manager().sceneToLoad = "nosuchscene";
  ASSERT_TRUE(framesUntil(h.engine(), [&] { return h.engine().app.quitRequested; }));
  EXPECT_TRUE(logHas("cannot load the scene 'nosuchscene'"));
  EXPECT_EQ(h.scene().findAll<LoadingSceneManager>().size(), 1u);
}

}  // namespace
}  // namespace egg
