// Scene data: every field kind, references, templates, bindings, loads that keep objects, and
// bad scene texts that must stop with a precise message and leave the running scene alone.
#include "platform/data/scene_loader.hpp"
#include "platform/core/field_json.hpp"
#include "platform/engine/scene_loading.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/data/scene_builder.hpp"
#include "platform/data/scene_error.hpp"
#include "platform/ui/ui_widgets.hpp"
#include "tests/support/test_components.hpp"

namespace egg {
namespace {

using test::hookLog;
using test::TestAllFields;
using test::TestOther;
using test::TestRecorder;
using Lines = std::vector<std::string>;

// Notes where it stands when its creation hook runs.
class TestPoseAtCreate : public Component {
public:
  // Starts at -1 on each axis, a place no test here asks for, so a hook that did not run cannot
  // pass for one that ran at the right spot.
  vec3 seenAt{-1.f};
  void onCreate() override { seenAt = transform().position(); }
};

// The scene most tests here load. Hub refers to Other and Other/Deep, which come after it in the
// list, so references can be resolved only once the objects exist. A path beginning with "./"
// starts at the template copy's own root, the others at the top of the scene. Copy gives values of
// its own to a template that already has a TestOther, and Btn has one binding that names a
// component and one that names just an object.
const char* kFullScene = R"({
  "templates": {
    "coin": {"tag": "Coin", "components": [{"type": "TestOther", "value": 1}],
             "children": [{"name": "Shine", "components": [{"type": "TestRecorder"}]}]},
    "ring": {"components": [{"type": "TestAllFields", "target": {"ref": "./Inner"}, "recorder": {"ref": "./Inner"}},
                            {"type": "TestPoseAtCreate"}],
             "children": [{"name": "Inner", "components": [{"type": "TestRecorder"}]}]}
  },
  "objects": [
    {"name": "Hub", "tag": "Hub", "layer": 3, "position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2],
     "components": [{"type": "TestAllFields", "flag": true, "count": 7, "speed": 2.5, "title": "hi",
                     "size": [1, 2], "offset": [1, 2, 3], "color": [0.25, 0.5, 0.75, 1], "turn": [0, 90, 0],
                     "target": {"ref": "Other/Deep"}, "recorder": {"ref": "Other", "component": "TestRecorder"},
                     "spawn": {"template": "coin"}, "pieces": [{"template": "coin"}, {"template": "ring"}],
                     "points": [{"ref": "Other"}, {"ref": "Other/Deep"}], "words": ["a", "b"],
                     "path": [[0, 0, 0], [1, 1, 1]],
                     "onDone": [{"target": {"ref": "Other", "component": "TestRecorder"}, "method": "Count"}],
                     "sound": "test_beep"}]},
    {"name": "Other", "components": [{"type": "TestRecorder"}], "children": [{"name": "Deep"}]},
    {"name": "Copy", "template": "coin", "position": [5, 0, 0],
     "components": [{"type": "TestOther", "value": 9}, {"type": "TestRecorder", "label": "extra"}]},
    {"name": "Btn", "components": [{"type": "Button", "onClick": [
      {"target": {"ref": "Other", "component": "TestRecorder"}, "method": "Count"},
      {"target": {"ref": "Other"}, "method": "Tick"}]}]}
  ]
})";

class SceneData_ : public ::testing::Test {
protected:
  // The component types must be registered before a scene text names them, or the load stops with
  // an unknown component. The hook log is shared by the tests, so it is emptied before each one.
  void SetUp() override {
    test::registerTestComponents();
    ComponentRegistry::instance().add<TestPoseAtCreate>("TestPoseAtCreate");
    hookLog().clear();
  }
  // The text is parsed in full before loadScene() is entered, so a text the parser refuses does
  // not reach the engine.
  void load(const char* text, const char* file = "test.json") { loadScene(e, parseSceneText(text, file)); }
  // Throws on a wrong path instead of returning null, so the test ends with the path in its
  // message and callers can use the result without a check.
  GameObject& at(const char* path) {
    GameObject* g = e.scene.findByPath(path);
    if (!g) throw std::runtime_error(std::string("no object ") + path);
    return *g;
  }
  Engine e;
};

TEST_F(SceneData_, EveryFieldKindIsFilled) {
  load(kFullScene);
  GameObject& hub = at("Hub");
  EXPECT_EQ(hub.tag(), "Hub");
  EXPECT_EQ(hub.layer(), 3);
  EXPECT_TRUE(approxEqual(hub.transform().position(), vec3{1, 2, 3}));
  // Rotations are written as three angles in degrees: [0, 90, 0] is a quarter turn about the up
  // axis. The "turn" field below reads the same way.
  EXPECT_TRUE(approxEqual(hub.transform().rotation(), angleAxis(90, kUp)));
  EXPECT_TRUE(approxEqual(hub.transform().localScale(), vec3{2, 2, 2}));

  auto& f = *hub.getComponent<TestAllFields>();
  EXPECT_TRUE(f.flag);
  EXPECT_EQ(f.count, 7);
  EXPECT_FLOAT_EQ(f.speed, 2.5f);
  EXPECT_EQ(f.title, "hi");
  EXPECT_EQ(f.size, vec2(1, 2));
  EXPECT_EQ(f.offset, vec3(1, 2, 3));
  EXPECT_EQ(f.color, vec4(0.25f, 0.5f, 0.75f, 1));
  EXPECT_TRUE(approxEqual(f.turn, angleAxis(90, kUp)));
  EXPECT_EQ(f.target.get(), &at("Other/Deep"));
  // A component reference holds the component itself, not its object. Here the scene names the
  // type; in the ring template "recorder" names just the object, and the field's own type decides.
  EXPECT_EQ(f.recorder.get(), at("Other").getComponent<TestRecorder>());
  EXPECT_EQ(f.spawn.name, "coin");
  // The name alone would not show that the template was found; the reference must also test true.
  // The ASSERT on the size of pieces guards the index 1 that follows.
  ASSERT_TRUE(f.spawn);
  ASSERT_EQ(f.pieces.size(), 2u);
  EXPECT_EQ(f.pieces[1].name, "ring");
  EXPECT_TRUE(f.pieces[1]);
  ASSERT_EQ(f.points.size(), 2u);
  EXPECT_EQ(f.points[0].get(), &at("Other"));
  EXPECT_EQ(f.points[1].get(), &at("Other/Deep"));
  EXPECT_EQ(f.words, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(f.path, (std::vector<vec3>{{0, 0, 0}, {1, 1, 1}}));
  ASSERT_EQ(f.onDone.size(), 1u);
  EXPECT_EQ(f.onDone[0].method, "Count");
  EXPECT_TRUE(f.sound);
  EXPECT_EQ(f.sound.name(), test::kTestClip);
  // The name is already resolved to the library's clip when the load is done, so playing it needs
  // no further search by name.
  EXPECT_EQ(f.sound.clip, ClipLibrary::instance().get(test::kTestClip));

  // The report reads the same declaration back.
  auto j = componentFieldsToJson(f);
  // The way back from fields to JSON: an object reads as its path, a component as path and type
  // with a colon between, a template as its name, a sound as its clip name.
  EXPECT_EQ(j["count"], 7);
  EXPECT_EQ(j["target"], "Other/Deep");
  EXPECT_EQ(j["recorder"], "Other:TestRecorder");
  EXPECT_EQ(j["pieces"], nlohmann::json::array({"coin", "ring"}));
  EXPECT_EQ(j["sound"], test::kTestClip);

  // The binding was loaded as a method name. Calling the event runs Count on Other's recorder
  // once, which takes calls from 0 to 1.
  invokeEvent(f.onDone);
  EXPECT_EQ(at("Other").getComponent<TestRecorder>()->calls, 1);
}

TEST_F(SceneData_, ReferencesReadEmptyOnceTheTargetIsDestroyed) {
  load(kFullScene);
  auto& f = *at("Hub").getComponent<TestAllFields>();
  // No frame runs between this and the checks, so the handles must read empty while the objects
  // are still stored. Deep goes with its parent, which empties target and points[1] too.
  e.scene.destroy(at("Other"));  // takes Deep with it
  EXPECT_FALSE(f.target);
  EXPECT_FALSE(f.recorder);
  EXPECT_FALSE(f.points[0]);
  EXPECT_FALSE(f.points[1]);
  invokeEvent(f.onDone);  // a binding to a gone target does nothing
  e.frame(0.001);
  // After the frame the object's memory is gone as well. The report must write null for such a
  // reference, not follow it to ask for a path.
  EXPECT_EQ(componentFieldsToJson(f)["target"], nullptr);
}

TEST_F(SceneData_, TemplateInstancesTakeOverridesAndMergeSameTypeComponents) {
  load(kFullScene);
  GameObject& copy = at("Copy");
  EXPECT_EQ(copy.templateName(), "coin");
  EXPECT_EQ(copy.tag(), "Coin");
  EXPECT_TRUE(approxEqual(copy.transform().position(), vec3{5, 0, 0}));
  // Counted by hand because getComponent() gives back a single component and would hide a second
  // TestOther. The template's value 1 and the scene's value 9 belong to the same type, so they
  // must end as one component with 9.
  int others = 0;
  for (auto& c : copy.components())
    if (auto* o = dynamic_cast<TestOther*>(c.get())) {
      ++others;
      EXPECT_EQ(o->value, 9);
    }
  EXPECT_EQ(others, 1);
  // The coin's root has no TestRecorder in the template, just its child Shine has, so this one
  // must be added to the root rather than merged.
  ASSERT_NE(copy.getComponent<TestRecorder>(), nullptr);
  EXPECT_EQ(copy.getComponent<TestRecorder>()->label, "extra");
  EXPECT_NE(e.scene.findByPath("Copy/Shine"), nullptr);
}

TEST_F(SceneData_, ButtonClickCallsItsBoundMethodsByName) {
  load(kFullScene);
  auto* rec = at("Other").getComponent<TestRecorder>();
  // Runs the start hooks and the first frame hooks, so that after clear() the log holds nothing
  // but what the click causes.
  e.frame(0.001);
  hookLog().clear();
  at("Btn").getComponent<Button>()->Click();
  EXPECT_EQ(rec->calls, 1);
  // Both bindings ran, but they show in different places: Count raises calls, Tick writes to the
  // log. Tick's target names no component, so the method is looked up on the object by name.
  EXPECT_EQ(hookLog(), (Lines{"Other.Tick@1"}));
  // An inactive button does nothing.
  at("Btn").setActive(false);
  at("Btn").getComponent<Button>()->Click();
  EXPECT_EQ(rec->calls, 1);
}

TEST_F(SceneData_, InstantiateCopiesChildrenResolvesRelativeRefsAndRunsHooks) {
  load(kFullScene);
  e.frame(0.001);
  auto& f = *at("Hub").getComponent<TestAllFields>();
  hookLog().clear();

  // pieces[1] is the ring, the template with relative references and a hook that notes its pose.
  // One copy goes to the top of the scene, the other under Other.
  GameObject* a = e.scene.instantiate(f.pieces[1], {10, 0, 0}, quat(1, 0, 0, 0));
  GameObject* b = e.scene.instantiate(f.pieces[1], {0, 0, 4}, angleAxis(90, kUp), &at("Other").transform());
  ASSERT_TRUE(a && b);
  // Creation and enable hooks run inside instantiate(), so they are logged before the next frame
  // and still carry frame number 1. The first copy is complete before the second begins.
  EXPECT_EQ(hookLog(), (Lines{"Inner.onCreate@1", "Inner.onEnable@1", "Inner.onCreate@1", "Inner.onEnable@1"}));
  // Each copy points into itself, not into the other copy or the template check.
  for (GameObject* g : {a, b}) {
    auto& fields = *g->getComponent<TestAllFields>();
    ASSERT_TRUE(fields.target);
    // Compared with the Inner found below this very copy. Both copies have a child of that name,
    // so a lookup by name over the whole scene could give the wrong one.
    EXPECT_EQ(fields.target.get(), &g->transform().find("Inner")->gameObject());
    EXPECT_EQ(fields.recorder.get(), fields.target->getComponent<TestRecorder>());
  }
  // Placed where asked before its creation hooks ran, parent or not.
  EXPECT_TRUE(approxEqual(a->getComponent<TestPoseAtCreate>()->seenAt, vec3{10, 0, 0}));
  // The position was asked for in world terms, and the hook must see it in place: setting the pose
  // after onCreate would leave another value here.
  EXPECT_TRUE(approxEqual(b->getComponent<TestPoseAtCreate>()->seenAt, vec3{0, 0, 4}));
  EXPECT_TRUE(approxEqual(b->transform().position(), vec3{0, 0, 4}));
  EXPECT_TRUE(approxEqual(b->transform().rotation(), angleAxis(90, kUp)));
  // A copy is named after its template, so the one under Other is found as "ring".
  EXPECT_EQ(e.scene.findByPath("Other/ring/Inner"), &b->transform().find("Inner")->gameObject());

  hookLog().clear();
  e.frame(0.001);
  // Start hooks wait for the next frame: frame 2 runs one for each copy's Inner, so 2 in all.
  EXPECT_EQ(std::count(hookLog().begin(), hookLog().end(), std::string("Inner.onStart@2")), 2);
}

TEST_F(SceneData_, KeptObjectsSurviveTheNextLoadTheRestGo) {
  // Keeper carries the flag and Kid does not; Kid must stay because its parent does. Gone has no
  // flag and serves as the opposite case.
  load(R"({"objects": [
    {"name": "Keeper", "keepAcrossLoads": true, "components": [{"type": "TestRecorder"}],
     "children": [{"name": "Kid", "components": [{"type": "TestRecorder"}]}]},
    {"name": "Gone", "components": [{"type": "TestRecorder"}]}]})",
       "first.json");
  e.frame(0.001);
  GameObject* keeper = &at("Keeper");
  hookLog().clear();

  load(R"({"objects": [{"name": "Fresh", "components": [
    {"type": "TestAllFields", "target": {"ref": "Keeper/Kid"}}, {"type": "TestRecorder"}]}]})",
       "second.json");
  // All of this happens within the load, so the frame number is still 1. The old object's goodbye
  // hooks come before the new one's creation, and neither Keeper nor Kid logs a line, as they are
  // not disabled or created again.
  EXPECT_EQ(hookLog(), (Lines{"Gone.onDisable@1", "Gone.onDestroy@1", "Fresh.onCreate@1", "Fresh.onEnable@1"}));
  EXPECT_EQ(&at("Keeper"), keeper);
  EXPECT_EQ(e.scene.findByPath("Gone"), nullptr);
  // A kept object counts as part of the new scene when paths are resolved, so new data may refer
  // to it even though its text does not list it.
  EXPECT_EQ(at("Fresh").getComponent<TestAllFields>()->target.get(), &at("Keeper/Kid"));
  EXPECT_EQ(e.scene.name(), "second.json");
  // Three are left: Keeper, Kid and Fresh.
  EXPECT_EQ(e.scene.liveObjectCount(), 3u);
  hookLog().clear();
  e.frame(0.001);
  EXPECT_EQ(hookLog().front(), "Fresh.onStart@2");  // the keepers started long ago
}

struct BadScene {
  const char* name;
  const char* text;
  // Parts of the message rather than the whole: usually where in the file the trouble is, and what
  // it is.
  std::vector<std::string> mentions;  // the message names all of these
};

class BadScenes : public SceneData_, public ::testing::WithParamInterface<BadScene> {};

TEST_P(BadScenes, StopWithAPreciseMessageAndLeaveTheOldSceneAlone) {
  // The scene that must survive. It runs one frame first, so its start hook is done and the log,
  // once emptied, shows just what the failed load causes.
  load(R"({"objects": [{"name": "Good", "components": [{"type": "TestRecorder"}]}]})", "good.json");
  e.frame(0.001);
  GameObject* good = &at("Good");
  const size_t stored = e.scene.objects().size();
  hookLog().clear();

  const BadScene& c = GetParam();
  try {
    load(c.text, "bad.json");
    // Reached when the load throws nothing. An exception of another type is not caught below and
    // fails the test too, so the error must be a SceneError.
    FAIL() << "loaded a bad scene";
  } catch (const SceneError& err) {
    const std::string msg = err.what();
    // rfind() from position 0 can match at the very start alone, so this checks that the message
    // begins with the file's name.
    EXPECT_EQ(msg.rfind("bad.json: ", 0), 0u) << msg;
    for (auto& m : c.mentions) EXPECT_NE(msg.find(m), std::string::npos) << "missing '" << m << "' in: " << msg;
  }
  // An empty log means two things: no object of the bad scene was created, and Good was not
  // disabled to make room. front() is evaluated only when the check fails, so it is not called on
  // an empty log.
  EXPECT_TRUE(hookLog().empty()) << hookLog().front();
  EXPECT_EQ(e.scene.objects().size(), stored);
  EXPECT_EQ(&at("Good"), good);
  EXPECT_EQ(e.scene.name(), "good.json");
  e.frame(0.001);
  // Good simply goes on: frame 2 brings its frame hooks and no second start, and 0.001 s is too
  // short for a fixed step.
  EXPECT_EQ(hookLog(), (Lines{"Good.onFrame@2", "Good.onLateFrame@2"}));
}

// Each starts with a sound object that would log hooks if the bad scene ran at all.
#define OK_FIRST R"({"name": "Early", "components": [{"type": "TestRecorder"}]}, )"
// OK_FIRST takes index 0, so the faulty object is /objects/1 in the expected paths.
// ReferenceToTheOldScene names an object that is alive but not kept, so it must not be found. The
// clip Test_beep differs from a known one in a capital letter. 1e400 is past the largest double,
// about 1.8e308. The layer 4294967299 is 2^32 + 3 and would become a valid 3 if cut to 32 bits, so
// its range must be checked before that.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadScenes,
    ::testing::Values(
        BadScene{"Syntax", "{\"objects\": [\n  {\"name\": \"A\",, }\n]}", {"line 2, column", "syntax error"}},
        BadScene{"UnknownComponent",
                 R"({"objects": [)" OK_FIRST R"({"name": "A", "components": [{"type": "NoSuch"}]}]})",
                 {"/objects/1/components/0/type", "unknown component 'NoSuch'"}},
        BadScene{"UnknownField",
                 R"({"objects": [)" OK_FIRST R"({"name": "A", "components": [{"type": "TestOther", "valu": 1}]}]})",
                 {"/objects/1/components/0/valu", "unknown field of TestOther"}},
        BadScene{"WrongType",
                 R"({"objects": [)" OK_FIRST
                 R"({"name": "A", "components": [{"type": "TestOther", "value": "seven"}]}]})",
                 {"/objects/1/components/0/value", "expected an integer, found a string"}},
        BadScene{"WrongVectorSize",
                 R"({"objects": [)" OK_FIRST
                 R"({"name": "A", "components": [{"type": "TestAllFields", "offset": [1, 2]}]}]})",
                 {"/objects/1/components/0/offset", "expected a list of 3 numbers"}},
        BadScene{"DanglingReference",
                 R"({"objects": [)" OK_FIRST
                 R"({"name": "A", "components": [{"type": "TestAllFields", "target": {"ref": "Early/Nowhere"}}]}]})",
                 {"/objects/1/components/0/target/ref", "no object at path 'Early/Nowhere'"}},
        BadScene{"ReferenceToTheOldScene",
                 R"({"objects": [)" OK_FIRST
                 R"({"name": "A", "components": [{"type": "TestAllFields", "target": {"ref": "Good"}}]}]})",
                 {"/objects/1/components/0/target/ref", "no object at path 'Good'"}},
        BadScene{"ComponentMissingOnTarget",
                 R"({"objects": [)" OK_FIRST
                 R"({"name": "A", "components": [{"type": "TestAllFields", "recorder": {"ref": "A"}}]}]})",
                 {"/objects/1/components/0/recorder", "has no component"}},
        BadScene{"UnknownTemplateInField",
                 R"({"objects": [)" OK_FIRST
                 R"({"name": "A", "components": [{"type": "TestAllFields", "spawn": {"template": "nope"}}]}]})",
                 {"/objects/1/components/0/spawn/template", "unknown template 'nope'"}},
        BadScene{"UnknownSoundClip",
                 R"({"objects": [)" OK_FIRST
                 R"({"name": "A", "components": [{"type": "TestAllFields", "sound": "Test_beep"}]}]})",
                 {"/objects/1/components/0/sound", "unknown sound clip 'Test_beep'"}},
        BadScene{"SoundClipNotAName",
                 R"({"objects": [)" OK_FIRST
                 R"({"name": "A", "components": [{"type": "TestAllFields", "sound": 3}]}]})",
                 {"/objects/1/components/0/sound", "expected the name of a sound clip, found an integer"}},
        BadScene{"UnknownTemplateInstance",
                 R"({"objects": [)" OK_FIRST R"({"template": "nope"}]})",
                 {"/objects/1/template", "unknown template 'nope'"}},
        BadScene{"BindingToMissingMethod",
                 R"({"objects": [)" OK_FIRST
                 R"({"name": "B", "components": [{"type": "Button", "onClick": [
                     {"target": {"ref": "Early", "component": "TestRecorder"}, "method": "Nope"}]}]}]})",
                 {"/objects/1/components/0/onClick/0/target", "no method 'Nope'"}},
        BadScene{"ListShorterThanItsMinimum",
                 R"({"templates": {"t": {}}, "objects": [)" OK_FIRST
                 R"({"name": "A", "components": [{"type": "TestNeedsTwo", "pieces": [{"template": "t"}]}]}]})",
                 {"/objects/1/components/0/pieces", "at least 2 entries, found 1"}},
        BadScene{"RequiredListMissing",
                 R"({"objects": [)" OK_FIRST R"({"name": "A", "components": [{"type": "TestNeedsTwo"}]}]})",
                 {"/objects/1/components/0/pieces", "missing"}},
        BadScene{"BadFieldInAnUnusedTemplate",
                 R"({"templates": {"t": {"components": [{"type": "TestOther", "valu": 2}]}}, "objects": [)" OK_FIRST
                 R"({"name": "A"}]})",
                 {"/templates/t/components/0/valu", "unknown field"}},
        BadScene{"ObjectWithoutName",
                 R"({"objects": [)" OK_FIRST R"({"tag": "X"}]})",
                 {"/objects/1/name", "needs a name"}},
        BadScene{"NoObjectsList", R"({"templates": {}})", {"/objects", "expected a list of objects"}},
        BadScene{"NumberBeyondADouble",
                 R"({"objects": [{"name": "A", "position": [1e400, 0, 0]}]})",
                 {"JSON that cannot be read", "number overflow"}},
        BadScene{"LayerBeyondTheIntRange",
                 R"({"objects": [)" OK_FIRST R"({"name": "A", "layer": 4294967299}]})",
                 {"/objects/1/layer", "expected an integer layer 0 to 31"}},
        // Keys and bytes of the file show escaped: a terminal reading the log takes no command.
        BadScene{"ControlCharactersInAKey",
                 R"({"objects": [{"name": "A", "\u001b[2J": 1}]})",
                 {"/objects/0/\\x1B[2J", "unknown key of an object"}},
        BadScene{"BytesThatAreNotUtf8", "{\"objects\": [{\"name\": \"A\xFF\"}]}", {"syntax error", "'\"A\\xFF'"}}),
    [](const auto& info) { return std::string(info.param.name); });
#undef OK_FIRST

TEST_F(SceneData_, TemplatesMayReferToSceneObjectsByAbsolutePath) {
  // "Anchor" has no "./" in front, so it is looked up from the top of the scene and not inside the
  // copy. The template is used by a field, not by an object in the list, so its reference is put
  // to use when the copy is made.
  load(R"({"templates": {"pointer": {"components": [{"type": "TestAllFields", "target": {"ref": "Anchor"}}]}},
           "objects": [{"name": "Anchor"},
                       {"name": "Spawner", "components": [{"type": "TestAllFields", "spawn": {"template": "pointer"}}]}]})");
  auto& spawner = *at("Spawner").getComponent<TestAllFields>();
  GameObject* copy = e.scene.instantiate(spawner.spawn);
  ASSERT_NE(copy, nullptr);
  // The copy has no Anchor of its own; its field must point to the one object in the scene, not to
  // a duplicate.
  EXPECT_EQ(copy->getComponent<TestAllFields>()->target.get(), &at("Anchor"));
}

TEST_F(SceneData_, FileThatCannotBeOpenedIsNamed) {
  try {
    loadSceneFile(e, "/nonexistent/scene.json");
    // Without this, a load that quietly did nothing would pass, since the check on the message
    // sits in the catch block.
    FAIL();
  } catch (const SceneError& err) {
    EXPECT_NE(std::string(err.what()).find("/nonexistent/scene.json"), std::string::npos);
  }
}

}  // namespace
}  // namespace egg
