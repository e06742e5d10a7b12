/*
 * Loads scenes in two stages: a worker thread reads and parses the file, then the main thread
 * swaps the result in at the end of a frame. A request joins its engine's queue, taking over a
 * matching prefetch if there is one, and the end-of-frame step finishes requests from the front.
 * The swap builds the new objects beside the old ones before removing those, so a build that
 * throws never reaches the removal.
 */
#include "platform/engine/scene_loading.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <deque>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <vector>

#include "platform/app/freed_memory.hpp"
#include "platform/core/log.hpp"
#include "platform/data/scene_builder.hpp"
#include "platform/data/scene_error.hpp"
#include "platform/data/scene_loader.hpp"
#include "platform/engine/engine.hpp"
#include "platform/render/render_world.hpp"

namespace egg {

namespace {
constexpr float kParsedProgress = 0.9f;
constexpr float kReadShare = 0.2f;  // reading is quick next to parsing; give it a sliver of the bar
using Clock = std::chrono::steady_clock;
// Taken while the program's statics are set up, just before main: the start-up figure's origin.
const auto kProcessStart = Clock::now();

double msBetween(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

std::string msText(double ms) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", ms);
  return buf;
}
}  // namespace

// The loads of one engine, kept inside the engine's end-of-frame phase so that they live and die
// with it.
struct SceneLoadQueue {
  std::deque<std::shared_ptr<SceneLoadOperation>> pending;
  std::vector<std::shared_ptr<SceneLoadOperation>> prefetched;  // parses no load has taken over yet
  SceneLoadSettings settings;

  void endOfFrame(Engine& engine) {
    // Only pending loads are waited for; a prefetch that no load has taken over keeps running.
    if (settings.waitForParse)
      for (auto& p : pending)
        if (p->worker_.joinable()) p->worker_.join();
    bool swapped = false;
    while (!pending.empty()) {
      SceneLoadOperation& op = *pending.front();
      // Acquire pairs with the release store that ends parse(), so data_, workerError_ and
      // parseMs_ are complete once this reads true. Stopping at an unparsed front keeps the order,
      // even when a later load parsed first.
      if (!op.parsed_.load(std::memory_order_acquire)) break;
      // An operation refused for its name never had a thread, hence the check.
      if (op.worker_.joinable()) op.worker_.join();
      // A parse failure ends here even while activation is held, and it does not use up the
      // frame's one swap.
      if (!op.workerError_.empty()) {
        finish(op, op.workerError_);
      } else {
        op.progress_ = kParsedProgress;
        // One new scene a frame: the next one waits for the frame after.
        if (!op.allowSceneActivation || settings.holdActivation || swapped) break;
        swapIn(engine, op, !settings.waitForParse);
        // Set even when the build failed, so a failed attempt also counts as this frame's swap.
        swapped = true;
      }
      pending.pop_front();
    }
    // Copies the worker's figure once a frame for loads still queued. A file fully read but not
    // yet parsed shows 0.2. Finished loads have left the queue, so their 1 is not overwritten.
    for (auto& p : pending)
      p->progress_ = std::min(p->workerProgress_.load(std::memory_order_relaxed), kParsedProgress);
  }

  // Leaves progress_ where it was: a caller has to watch isDone(), since a failed load does not
  // reach 1.
  static void finish(SceneLoadOperation& op, const std::string& error) {
    op.error_ = error;
    op.done_ = true;
    logLine("cannot load the scene '" + op.name_ + "': " + error);
  }

  static void swapIn(Engine& engine, SceneLoadOperation& op, bool withTimes) {
    const auto start = Clock::now();
    try {
      loadScene(engine, op.data_);
    } catch (const std::exception& e) {
      finish(op, e.what());
      return;
    }
    // Callers may keep the handle for long, so its share of the parsed data is let go here, before
    // freed memory is returned.
    op.data_.reset();
    op.progress_ = 1.f;
    op.done_ = true;
    returnFreedMemory();
    if (!withTimes) {
      logLine("scene '" + op.name_ + "' in place");
      return;
    }
    const auto end = Clock::now();
    logLine("scene '" + op.name_ + "' in place " + std::to_string(static_cast<long>(msBetween(kProcessStart, end))) +
            " ms after start (parsed in the background in " + msText(op.parseMs_) + " ms, built in " +
            msText(msBetween(start, end)) + " ms)");
  }
};

namespace {
// std::function needs a copyable target. Holding the queue by shared_ptr makes copies of the phase
// share one queue instead of splitting the loads between them.
struct SceneLoadPhase {
  std::shared_ptr<SceneLoadQueue> queue;
  std::function<void(Engine&)> before;  // whatever the phase held already still runs
  void operator()(Engine& e) const {
    if (before) before(e);
    queue->endOfFrame(e);
  }
};

// Installs the queue on first use. target() gives null when the phase is empty or holds another
// callable, which is then wrapped as `before`. The reference outlives the move because the queue
// sits on the heap.
SceneLoadQueue& queueOf(Engine& engine) {
  if (auto* phase = engine.endOfFramePhase.target<SceneLoadPhase>()) return *phase->queue;
  SceneLoadPhase phase{std::make_shared<SceneLoadQueue>(), std::move(engine.endOfFramePhase)};
  SceneLoadQueue& q = *phase.queue;
  engine.endOfFramePhase = std::move(phase);
  return q;
}
}  // namespace

SceneLoadSettings& sceneLoadSettings(Engine& engine) { return queueOf(engine).settings; }

// The worker uses this object through a raw pointer, and destroying a joinable std::thread ends
// the program, so destruction waits for the parse.
SceneLoadOperation::~SceneLoadOperation() {
  if (worker_.joinable()) worker_.join();
}

void SceneLoadOperation::parse() {
  const auto start = Clock::now();
  // An exception that left the thread function would end the program, so the error is stored as
  // text for the main thread to report.
  try {
    // Opened at the end so that tellg() gives the size in bytes.
    std::ifstream in(path_, std::ios::binary | std::ios::ate);
    if (!in) throw SceneError(path_, "", "cannot open the scene file");
    const auto size = static_cast<size_t>(in.tellg());
    in.seekg(0);
    std::string text(size, '\0');
    constexpr size_t kChunk = 64 * 1024;
    // Reads in pieces so the progress can move: a 100 KiB file takes 64 then 36 KiB and reports
    // 0.128, then 0.2. An empty file skips the loop, and with it the division by size.
    for (size_t at = 0; at < size; at += kChunk) {
      const size_t n = std::min(kChunk, size - at);
      if (!in.read(text.data() + at, static_cast<std::streamsize>(n)))
        throw SceneError(path_, "", "cannot read the scene file");
      workerProgress_.store(kReadShare * static_cast<float>(at + n) / static_cast<float>(size),
                            std::memory_order_relaxed);
    }
    data_ = parseSceneText(text, path_);
  } catch (const std::exception& e) {
    workerError_ = e.what();
  }
  parseMs_ = msBetween(start, Clock::now());
  workerProgress_.store(kParsedProgress, std::memory_order_relaxed);
  // Must stay the last write: once it is seen, the main thread reads the other fields without a
  // lock.
  parsed_.store(true, std::memory_order_release);
}

// The name is pasted between a folder and ".json", so a separator or ".." could lead out of that
// folder. This also refuses a name such as "a..b".
bool isSceneName(const std::string& name) {
  return !name.empty() && name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
         name.find("..") == std::string::npos;
}

// Relies on loadScene naming the scene after its file: "levels/a.json" with "b" gives
// "levels/b.json", and a current name without a slash gives "./b.json".
std::string scenePathNear(const Engine& engine, const std::string& sceneName) {
  const std::string& current = engine.scene.name();
  const size_t slash = current.find_last_of('/');
  const std::string folder = slash == std::string::npos ? std::string(".") : current.substr(0, slash);
  return folder + "/" + sceneName + ".json";
}

std::shared_ptr<SceneLoadOperation> SceneLoadOperation::start(Engine& engine, const std::string& sceneName) {
  const bool valid = isSceneName(sceneName);
  std::shared_ptr<SceneLoadOperation> op(
      new SceneLoadOperation(sceneName, valid ? scenePathNear(engine, sceneName) : std::string()));
  if (!valid) {
    // Reported at the end of the frame like any other failure, so callers see one behaviour.
    op->workerError_ = "'" + sceneName + "' is not a scene name";
    op->parsed_.store(true, std::memory_order_release);
  } else {
    // The pointer is raw on purpose: a shared one could make the worker the last owner, and the
    // destructor would then join its own thread.
    op->worker_ = std::thread([raw = op.get()] { raw->parse(); });
  }
  return op;
}

namespace {
// The prefetch of this name from the current scene, if one was started.
auto findPrefetched(SceneLoadQueue& q, const Engine& engine, const std::string& sceneName) {
  // The path is compared too, as the current scene may have moved to another folder since the
  // prefetch. A refused name has an empty path on both sides, so it still matches.
  const std::string path = isSceneName(sceneName) ? scenePathNear(engine, sceneName) : std::string();
  return std::find_if(q.prefetched.begin(), q.prefetched.end(),
                      [&](const auto& p) { return p->sceneName() == sceneName && p->path() == path; });
}
}  // namespace

std::shared_ptr<SceneLoadOperation> loadSceneInBackground(Engine& engine, const std::string& sceneName) {
  SceneLoadQueue& q = queueOf(engine);
  std::shared_ptr<SceneLoadOperation> op;
  if (auto ahead = findPrefetched(q, engine, sceneName); ahead != q.prefetched.end()) {
    op = std::move(*ahead);
    q.prefetched.erase(ahead);
  } else {
    op = SceneLoadOperation::start(engine, sceneName);
  }
  // A prefetch that is already parsed can be swapped in at the very next end of frame.
  q.pending.push_back(op);
  return op;
}

std::shared_ptr<SceneLoadOperation> prefetchScene(Engine& engine, const std::string& sceneName) {
  SceneLoadQueue& q = queueOf(engine);
  if (auto ahead = findPrefetched(q, engine, sceneName); ahead != q.prefetched.end()) return *ahead;
  return q.prefetched.emplace_back(SceneLoadOperation::start(engine, sceneName));
}

void loadScene(Engine& engine, std::shared_ptr<const SceneData> data) {
  Scene& scene = engine.scene;
  // Objects below this index belong to the old scene; the removal loop relies on the build adding
  // its own after them.
  const size_t before = scene.objects().size();
  SceneBuilder(scene, data.get()).buildScene(*data);
  if (RenderWorld* world = engine.render(); world && !data->materials.empty())
    world->materials().defineFromJson(data->materials, data->file);
  // The new scene is whole: only now does the old one go.
  for (size_t i = 0; i < before; ++i) {
    GameObject& o = *scene.objects()[i];
    // Only roots are considered, so a child's own survivesSceneLoad() is not asked.
    if (o.alive() && !o.transform().parent() && !o.survivesSceneLoad()) scene.destroy(o);
  }
  scene.collectDestroyed();
  scene.setData(data);
  scene.setName(data->file);
  engine.resetSceneClock();
  // Comes last so that the hooks run with the old objects collected and the new data, name and
  // clock set.
  scene.activateRoots(0);
}

// Parses on the calling thread, and errors reach the caller as exceptions.
void loadSceneFile(Engine& engine, const std::string& path) { loadScene(engine, parseSceneFile(path)); }

}  // namespace egg
