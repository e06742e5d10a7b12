#pragma once
// Components used only by the engine-core tests. They record what happens to them in one
// shared log so a test can compare the exact sequence of hooks.
#include <string>
#include <vector>

#include "platform/audio/clip_library.hpp"
#include "platform/audio/clip_ref.hpp"
#include "platform/core/component.hpp"
#include "platform/core/component_registry.hpp"
#include "platform/core/game_object.hpp"
#include "platform/core/routine.hpp"
#include "platform/core/scene.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/platform_components.hpp"

namespace egg::test {

inline std::vector<std::string>& hookLog() {
  static std::vector<std::string> log;
  return log;
}
inline void record(const std::string& line) { hookLog().push_back(line); }

// Lines are "<label>.<hook>@<frame>"; label defaults to the object's name.
class TestRecorder : public Component {
public:
  std::string label;
  int calls = 0;  // how often Count ran

  void reflect(Reflector& r) override {
    r.field("label", label);
    r.method("Count", &TestRecorder::Count);
    r.method("Tick", &TestRecorder::Tick);
    r.method("FrameWaiter", &TestRecorder::FrameWaiter);
    r.method("EndWaiter", &TestRecorder::EndWaiter);
  }

  void onCreate() override { rec("onCreate"); }
  void onEnable() override { rec("onEnable"); }
  void onDisable() override { rec("onDisable"); }
  void onStart() override { rec("onStart"); }
  void onPhysicsStep() override { rec("onPhysicsStep"); }
  void onFrame() override { rec("onFrame"); }
  void onLateFrame() override { rec("onLateFrame"); }
  void onDestroy() override { rec("onDestroy"); }

  void Count() { ++calls; }
  void Tick() { rec("Tick"); }
  // Logs once per frame from the frame-wait phase, once per frame from the end-of-frame phase.
  Routine FrameWaiter() {
    for (;;) {
      co_await nextFrame();
      rec("routineFrame");
    }
  }
  Routine EndWaiter() {
    for (;;) {
      co_await endOfFrame();
      rec("routineEnd");
    }
  }

  void rec(const char* hook) {
    const std::string& who = label.empty() ? gameObject().name() : label;
    record(who + "." + hook + "@" + std::to_string(engine().time.frame));
  }
};

// A second class, so tests can tell lookups by type apart.
class TestOther : public Component {
public:
  int value = 0;
  void reflect(Reflector& r) override { r.field("value", value); }
};

// One field of every kind the scene data can fill.
class TestAllFields : public Component {
public:
  bool flag = false;
  int count = 0;
  float speed = 0;
  std::string title;
  vec2 size{0.f};
  vec3 offset{0.f};
  vec4 color{0.f};
  quat turn{1.f, 0.f, 0.f, 0.f};
  ObjectRef target;
  Ref<TestRecorder> recorder;
  TemplateRef spawn;
  std::vector<TemplateRef> pieces;
  std::vector<ObjectRef> points;
  std::vector<std::string> words;
  std::vector<vec3> path;
  EventList onDone;
  ClipRef sound;

  void reflect(Reflector& r) override {
    r.field("flag", flag);
    r.field("count", count);
    r.field("speed", speed);
    r.field("title", title);
    r.field("size", size);
    r.field("offset", offset);
    r.field("color", color);
    r.field("turn", turn);
    r.field("target", target);
    r.field("recorder", recorder);
    r.field("spawn", spawn);
    r.field("pieces", pieces);
    r.field("points", points);
    r.field("words", words);
    r.field("path", path);
    r.field("onDone", onDone);
    r.field("sound", sound);
  }
};

// A list that must hold at least two templates.
class TestNeedsTwo : public Component {
public:
  std::vector<TemplateRef> pieces;
  void reflect(Reflector& r) override { r.field("pieces", pieces, FieldRule::atLeast(2)); }
};

// The one sound clip the engine-core tests name, so their scene data leans on no game sound.
constexpr const char* kTestClip = "test_beep";

inline void registerTestComponents() {
  registerPlatformComponents();
  ClipLibrary::instance().add(kTestClip, [] { return std::vector<float>(480, 0.5f); });
  auto& r = ComponentRegistry::instance();
  r.add<TestRecorder>("TestRecorder");
  r.add<TestOther>("TestOther");
  r.add<TestAllFields>("TestAllFields");
  r.add<TestNeedsTwo>("TestNeedsTwo");
}

}  // namespace egg::test
