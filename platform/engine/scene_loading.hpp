#pragma once
#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "platform/data/blueprint.hpp"
#include "platform/data/scene_loader.hpp"

namespace egg {

class Engine;

// One scene load under way in the background. A worker thread reads and parses the file; the
// main thread puts the new scene in place at the end of a frame, never from inside a hook.
class SceneLoadOperation {
public:
  // Reading and parsing take the progress to 0.9; putting the scene in place takes it to 1. The
  // figure changes only between frames, so every hook of one frame reads the same value.
  float progress() const { return progress_; }
  // The new scene is in place, or the load failed (error() says why and the old scene stays).
  bool isDone() const { return done_; }
  const std::string& error() const { return error_; }
  const std::string& sceneName() const { return name_; }
  const std::string& path() const { return path_; }

  // While false a parsed scene waits at 0.9 and the current one stays: a loading screen can hold
  // the swap, and tests can watch a load that a fast machine would finish within one frame.
  bool allowSceneActivation = true;

  ~SceneLoadOperation();
  SceneLoadOperation(const SceneLoadOperation&) = delete;
  SceneLoadOperation& operator=(const SceneLoadOperation&) = delete;

private:
  SceneLoadOperation(std::string name, std::string path) : name_(std::move(name)), path_(std::move(path)) {}
  friend struct SceneLoadQueue;
  friend std::shared_ptr<SceneLoadOperation> loadSceneInBackground(Engine&, const std::string&);
  friend std::shared_ptr<SceneLoadOperation> prefetchScene(Engine&, const std::string&);
  static std::shared_ptr<SceneLoadOperation> start(Engine& engine, const std::string& sceneName);

  void parse();  // on the worker

  std::string name_;
  std::string path_;
  float progress_ = 0;  // main thread only
  bool done_ = false;
  std::string error_;
  // Written by the worker, read by the main thread once parsed_ is set.
  std::atomic<float> workerProgress_{0};
  std::atomic<bool> parsed_{false};
  std::shared_ptr<const SceneData> data_;
  std::string workerError_;
  double parseMs_ = 0;
  std::thread worker_;
};

// How one engine's background loads finish.
struct SceneLoadSettings {
  // While true, parsed scenes wait at 0.9 and the current scene stays.
  bool holdActivation = false;
  // The end of each frame waits for parses under way, so a load finishes at the end of the frame
  // that started it whatever the machine's speed: for runs on a virtual clock that must repeat.
  // Their log then leaves out the wall-clock times a load took.
  bool waitForParse = false;
};
SceneLoadSettings& sceneLoadSettings(Engine& engine);

// Starts loading the scene called `sceneName` (a file NAME.json beside the scene now loaded) and
// returns its handle at once. Loads finish in the order they were started, at most one a frame.
// A name that is no scene name, a missing file or bad scene data ends the operation with an
// error logged; the current scene is left as it is.
std::shared_ptr<SceneLoadOperation> loadSceneInBackground(Engine& engine, const std::string& sceneName);

// Starts reading and parsing a scene that the next loadSceneInBackground of the same name (from
// the same current scene) takes over, so a load asked for after a wait need not start from
// nothing. Returns the operation that load will return; asking again before then returns it
// again. Nothing else changes until the load: the current scene stays, the progress stays at 0
// and a failure is reported by the load (a prefetch nobody takes over ends with its engine).
std::shared_ptr<SceneLoadOperation> prefetchScene(Engine& engine, const std::string& sceneName);

// The file a scene name stands for: NAME.json in the folder of the scene now loaded.
std::string scenePathNear(const Engine& engine, const std::string& sceneName);
// A scene name is a plain file name without extension: no path separators, not empty, no "..".
bool isSceneName(const std::string& name);

// Replaces the engine's scene with the one in the data: builds it whole first (an error leaves
// the old scene untouched), then removes the old objects that do not survive loads, then runs
// the creation hooks of the new ones in scene order.
void loadScene(Engine& engine, std::shared_ptr<const SceneData> data);
void loadSceneFile(Engine& engine, const std::string& path);

}  // namespace egg
