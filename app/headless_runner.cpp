/*
 * Plays the game without a window and turns the result into a JSON report and an exit code. The
 * constructor starts a session and hangs an input hook on its engine; each frame() then moves
 * either the advertisement or the engine on, and after that the virtual clock. A scripted call
 * that fails inside the hook only leaves its message behind, and runUntil() stops on it before the
 * next frame. finishHeadlessRun() must come last, since it quits the application before it
 * reports.
 */
#include "app/headless_runner.hpp"

#include <iostream>
#include <map>
#include <stdexcept>

#include "platform/core/class_fields.hpp"
#include "platform/core/component_registry.hpp"
#include "platform/core/field_json.hpp"
#include "platform/core/log.hpp"
#include "platform/data/scene_builder.hpp"
#include "platform/data/scene_error.hpp"
#include "platform/engine/scene_loading.hpp"

namespace egg {

using nlohmann::json;

namespace {
// Slack for clock rounding: a clock a hair under the end time would otherwise cost one frame more.
constexpr double kEps = 1e-9;

// Finds a field by letting the component reflect itself into a local visitor that keeps the first
// name that matches. Gives null when none does.
json fieldOf(Component& c, const std::string& field) {
  struct Pick final : Reflector {
    const std::string& want;
    json out;
    bool found = false;
    explicit Pick(const std::string& w) : want(w) {}
    void onField(const char* name, FieldPtr f, const FieldRule&) override {
      if (!found && want == name) {
        out = fieldToJson(f);
        found = true;
      }
    }
  } pick(field);
  c.reflect(pick);
  return pick.found ? pick.out : json();
}

GameSession::Setup headlessSetup(const RunOptions& o) {
  GameSession::Setup setup;
  setup.dataFolder = o.dataFolder;
  setup.assetFolder = o.assetFolder;
  setup.scene = o.scene;
  setup.seed = o.seed;
  setup.language = o.language;
  setup.headless = true;
  setup.settings = o.settings;
  setup.adScript = o.adScript;
  setup.commitLog = o.commitLogFile;
  return setup;
}
}  // namespace

// Tries the whole name as a class-wide field first, then as an object path, then as a component's
// field. A failed lookup gives null, not an error, so a trace can name things that do not exist
// yet.
json readField(const Scene& scene, const std::string& name) {
  if (const FieldPtr* f = ClassFields::instance().find(name)) return fieldToJson(*f);
  // "Object:Egg/Child.position": an object's world position by scene path.
  if (name.rfind("Object:", 0) == 0) {
    // The last dot splits here, so object names may hold dots: in "Object:Egg/Child.position" it
    // is at 16, and the 9 characters from 7 on are "Egg/Child".
    auto dot = name.rfind('.');
    if (dot == std::string::npos || name.substr(dot + 1) != "position") return json();
    const GameObject* g = scene.findByPath(std::string_view(name).substr(7, dot - 7));
    if (!g || !g->alive()) return json();
    const vec3 p = g->transform().position();
    return json::array({p.x, p.y, p.z});
  }
  auto dot = name.find('.');
  if (dot == std::string::npos) return json();
  auto comps = scene.findAllByTypeName(name.substr(0, dot));
  // With several instances there is no telling which one is meant, so that reads as null too.
  if (comps.size() != 1) return json();
  return fieldOf(*comps[0], name.substr(dot + 1));
}

HeadlessRun::HeadlessRun(const RunOptions& options)
    : options_(options), session_(std::make_unique<GameSession>(headlessSetup(options_))), script_(options_) {
  // Background scene loads finish on a fixed frame, whatever the machine's speed.
  sceneLoadSettings(engine()).waitForParse = true;
  engine().inputPhase = [this](Engine& e) {
    // Set before the script delivers, because a scripted tap only ever turns this flag on: in the
    // other order this line would wipe it out. A tapper, when set, is asked instead of the bot.
    e.input.tap.pressedThisFrame = tapper_ ? tapper_(e) : options_.bot && bot_.wantsTap(e);
    if (options_.bot) menuBot_.pressPlay(e);
    if (!script_.deliver(e, clock_)) error_ = script_.error();
  };
  if (!options_.traceFile.empty()) {
    trace_.open(options_.traceFile);
    if (!trace_) throw std::runtime_error("--trace: cannot write '" + options_.traceFile + "'");
  }
}

HeadlessRun::~HeadlessRun() = default;

void HeadlessRun::frame() {
  // The virtual clock drives real-time waits too: the engine sees dt as elapsed real time.
  // While an advertisement covers the screen the game is suspended: no game frame, no game time.
  if (!session_->ads().advance(options_.dt)) engine().frame(options_.dt);
  // Multiplied out from the frame count, not summed, so rounding does not pile up over a long run.
  // It moves during advertisements too, and script entries that fall due then wait for the next
  // game frame.
  clock_ = static_cast<double>(++frames_) * options_.dt;
  if (trace_.is_open()) writeTrace();
}

// Stops at the first frame end at or past the target: with dt 0.5 and a target of 1.2 it plays
// three frames and ends at 1.5. A quit request ends it early but still counts as success. Later
// calls go on from the same clock.
bool HeadlessRun::runUntil(double untilSeconds) {
  while (clock_ + kEps < untilSeconds && error_.empty()) {
    frame();
    if (engine().app.quitRequested) break;
  }
  return error_.empty();
}

void HeadlessRun::writeTrace() {
  json line;
  line["frame"] = frames_;
  line["t"] = clock_;
  // A field that cannot be read is written as null, so every line carries the same keys.
  for (auto& f : options_.traceFields) line[f] = readField(engine().scene, f);
  trace_ << line.dump() << '\n';
}

void HeadlessRun::quit() { engine().quit(); }

json HeadlessRun::report() const {
  Engine& e = session_->engine();
  json r;
  r["frames"] = frames_;
  r["seconds"] = clock_;
  r["seed"] = options_.seed;
  r["dt"] = options_.dt;
  // Falls behind "seconds" when advertisements have suspended the game.
  r["gameTime"] = e.time.time;
  r["timeScale"] = e.time.timeScale;
  std::map<std::string, int> byTemplate;
  std::map<std::string, int> byComponent;
  std::map<std::string, std::vector<Component*>> instances;
  size_t total = 0;
  for (auto& o : e.scene.objects()) {
    if (!o->alive()) continue;
    ++total;
    if (!o->templateName().empty()) ++byTemplate[o->templateName()];
    for (auto& c : o->components())
      if (c->alive()) {
        ++byComponent[c->typeName()];
        instances[c->typeName()].push_back(c.get());
      }
  }
  r["objects"] = {{"total", total}, {"byTemplate", byTemplate}};
  r["components"] = byComponent;
  json fields = json::object();
  // Only types with a single live instance list their fields, the same limit readField() sets.
  for (auto& [type, list] : instances)
    if (list.size() == 1) fields[type] = componentFieldsToJson(*list[0]);
  r["fields"] = fields;
  r["classFields"] = ClassFields::instance().toJson();
  r["application"] = {{"targetFrameRate", e.app.targetFrameRate},
                      {"screenNeverSleeps", e.app.screenNeverSleeps},
                      {"quitRequested", e.app.quitRequested},
                      {"garbageCollectionRequests", e.app.collectGarbageRequests}};
  r["routines"] = e.routines.running();
  r["openedAddresses"] = session_->addresses().opened();
  r["log"] = Log::instance().lines();
  return r;
}

int runHeadlessMain(const RunOptions& options) {
  std::unique_ptr<HeadlessRun> run;
  // SceneError is caught first because the general handler would take it as well, and scene errors
  // have their own exit code, 1 instead of 2.
  try {
    run = std::make_unique<HeadlessRun>(options);
  } catch (const SceneError& e) {
    std::cerr << "eggspire: scene error: " << e.what() << '\n';
    return 1;
  } catch (const std::exception& e) {
    std::cerr << "eggspire: " << e.what() << '\n';
    return 2;
  }
  // The argument plays the whole run before finishHeadlessRun() begins.
  return finishHeadlessRun(*run, run->run(), options);
}

int finishHeadlessRun(HeadlessRun& run, bool ok, const RunOptions& options) {
  // Quit hooks run before the report is taken, so what they change or log shows up in it.
  run.quit();
  if (!ok) {
    std::cerr << "eggspire: " << run.error() << '\n';
    return 2;
  }
  const std::string text = run.report().dump(2);
  std::cout << text << '\n';
  if (!options.reportFile.empty()) {
    std::ofstream out(options.reportFile);
    out << text << '\n';
    // A file that failed to open fails here too. The report is already on standard output by then.
    if (!out) {
      std::cerr << "eggspire: cannot write the report to '" << options.reportFile << "'\n";
      return 1;
    }
  }
  return 0;
}

}  // namespace egg
