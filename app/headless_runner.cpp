#include "app/headless_runner.hpp"

#include "app/edge_bot.hpp"

#include <algorithm>
#include <iostream>
#include <map>

#include "platform/core/field_json.hpp"
#include "platform/core/log.hpp"
#include "platform/core/class_fields.hpp"
#include "platform/core/component_registry.hpp"
#include "platform/data/scene_builder.hpp"
#include "platform/data/scene_error.hpp"
#include "platform/ui/ui_layout.hpp"
#include "platform/ui/ui_pointer.hpp"
#include "platform/ui/ui_widgets.hpp"

namespace egg {

using nlohmann::json;

namespace {
constexpr double kEps = 1e-9;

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
}  // namespace

json readField(const Scene& scene, const std::string& name) {
  if (const FieldPtr* f = ClassFields::instance().find(name)) return fieldToJson(*f);
  // "Object:Egg/Child.position": an object's world position by scene path.
  if (name.rfind("Object:", 0) == 0) {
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
  if (comps.size() != 1) return json();
  return fieldOf(*comps[0], name.substr(dot + 1));
}

HeadlessRun::HeadlessRun(const RunOptions& options) : options_(options) {
  std::stable_sort(options_.calls.begin(), options_.calls.end(),
                   [](const ScheduledCall& a, const ScheduledCall& b) { return a.at < b.at; });
  std::sort(options_.taps.begin(), options_.taps.end());
  std::stable_sort(options_.clicks.begin(), options_.clicks.end(),
                   [](const ScheduledClick& a, const ScheduledClick& b) { return a.at < b.at; });
  std::stable_sort(options_.drags.begin(), options_.drags.end(),
                   [](const ScheduledDrag& a, const ScheduledDrag& b) { return a.at < b.at; });
  GameSession::Setup setup;
  setup.dataFolder = options_.dataFolder;
  setup.assetFolder = options_.assetFolder;
  setup.scene = options_.scene;
  setup.seed = options_.seed;
  setup.headless = true;
  setup.settings = options_.settings;
  setup.adScript = options_.adScript;
  session_ = std::make_unique<GameSession>(setup);
  for (auto& c : options_.calls) {
    const ComponentType* t = ComponentRegistry::instance().find(c.className);
    if (!t) throw std::runtime_error("--call: no component class '" + c.className + "'");
    if (!t->hasMethod(c.method))
      throw std::runtime_error("--call: " + c.className + " has no method '" + c.method + "' callable by name");
  }
  engine().inputPhase = [this](Engine&) { deliverInputs(); };
  if (!options_.traceFile.empty()) {
    trace_.open(options_.traceFile);
    if (!trace_) throw std::runtime_error("--trace: cannot write '" + options_.traceFile + "'");
  }
}

HeadlessRun::~HeadlessRun() = default;

bool HeadlessRun::deliverInputs() {
  InputState& in = engine().input;
  in.pointerPressedThisFrame = options_.bot && bot_.wantsTap(engine());
  while (nextTap_ < options_.taps.size() && options_.taps[nextTap_] <= clock_ + kEps) {
    in.pointerPressedThisFrame = true;
    ++nextTap_;
  }
  while (nextClick_ < options_.clicks.size() && options_.clicks[nextClick_].at <= clock_ + kEps) {
    const ScheduledClick& c = options_.clicks[nextClick_++];
    std::string why;
    if (!uiClickObject(engine().scene, c.path, &why)) logLine("click at " + std::to_string(c.at) + " s missed: " + why);
  }
  deliverDrag();
  while (nextCall_ < options_.calls.size() && options_.calls[nextCall_].at <= clock_ + kEps) {
    const ScheduledCall& c = options_.calls[nextCall_++];
    auto comps = engine().scene.findAllByTypeName(c.className);
    if (comps.size() != 1) {
      error_ = "--call " + c.className + "." + c.method + ": " + std::to_string(comps.size()) +
               " instances of " + c.className + " at " + std::to_string(c.at) + " s (exactly one is needed)";
      return false;
    }
    comps[0]->callMethod(c.method);
  }
  return true;
}

// The pointer of a scripted drag: held from the press, carried along evenly, and let go where the
// drag ends. The UI's drag handlers follow it as they follow a real pointer; it taps nothing.
void HeadlessRun::deliverDrag() {
  InputState& in = engine().input;
  if (!held_) {
    if (nextDrag_ >= options_.drags.size() || options_.drags[nextDrag_].at > clock_ + kEps) return;
    const ScheduledDrag& d = options_.drags[nextDrag_++];
    const GameObject* target = engine().scene.findByPath(d.path);
    std::string why;
    vec2 at{0.f};
    if (!target) {
      why = "no object at '" + d.path + "'";
    } else if (!target->activeInHierarchy()) {
      why = "'" + d.path + "' is not active";
    } else {
      at = uiRect(*target).centre;
      const Image* hit = uiHit(engine().scene, at);
      if (!hit || !hit->gameObject().transform().isChildOf(target->transform()))
        why = hit ? "'" + d.path + "' is covered by '" + hit->gameObject().path() + "'"
                  : "'" + d.path + "' takes no pointer hits";
    }
    if (!why.empty()) {
      logLine("drag at " + std::to_string(d.at) + " s missed: " + why);
      return;
    }
    held_ = HeldDrag{at, d.dx, clock_, d.seconds};
    in.pointerDown = true;
    in.pointerX = at.x;
    in.pointerY = at.y;
    return;
  }
  const double t = held_->seconds > 0 ? std::clamp((clock_ - held_->startedAt) / held_->seconds, 0.0, 1.0) : 1.0;
  in.pointerX = held_->from.x + static_cast<float>(held_->dx * t);
  in.pointerY = held_->from.y;
  if (clock_ + kEps >= held_->startedAt + held_->seconds) {
    in.pointerDown = false;
    held_.reset();
  }
}

void HeadlessRun::frame() {
  // The virtual clock drives real-time waits too: the engine sees dt as elapsed real time.
  // While an advertisement covers the screen the game is suspended: no game frame, no game time.
  if (!session_->ads().advance(options_.dt)) engine().frame(options_.dt);
  clock_ = static_cast<double>(++frames_) * options_.dt;
  if (trace_.is_open()) writeTrace();
}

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
  try {
    run = std::make_unique<HeadlessRun>(options);
  } catch (const SceneError& e) {
    std::cerr << "eggspire: scene error: " << e.what() << '\n';
    return 1;
  } catch (const std::exception& e) {
    std::cerr << "eggspire: " << e.what() << '\n';
    return 2;
  }
  return finishHeadlessRun(*run, run->run(), options);
}

int finishHeadlessRun(HeadlessRun& run, bool ok, const RunOptions& options) {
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
    if (!out) {
      std::cerr << "eggspire: cannot write the report to '" << options.reportFile << "'\n";
      return 1;
    }
  }
  return 0;
}

}  // namespace egg
