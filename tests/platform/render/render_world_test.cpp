// The became-invisible report: sent on the frame a seen renderer leaves the active camera's view.
#include <gtest/gtest.h>

#include "platform/data/scene_loader.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/platform_components.hpp"
#include "platform/engine/scene_loading.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "platform/render/particle_system.hpp"
#include "platform/render/render_world.hpp"

namespace egg {
namespace {

// Counts the reports its object receives and notes the frame of the last one, so a test can tell a
// report on time from one a frame late.
class RenderTestInvisibleCounter : public Component {
public:
  int count = 0;
  uint64_t lastFrame = 0;
  void onBecameInvisible() override {
    ++count;
    lastFrame = time().frame;
  }
};

// Destroys its own object from inside the report, while the visibility pass that sent it is still
// at work. The pass has to cope with a listener that does this.
class RenderTestDestroyWhenUnseen : public Component {
public:
  void onBecameInvisible() override { scene().destroy(gameObject()); }
};

class RenderVisibility : public ::testing::Test {
protected:
  void SetUp() override {
    registerPlatformComponents();
    ComponentRegistry::instance().add<RenderTestInvisibleCounter>("RenderTestInvisibleCounter");
    ComponentRegistry::instance().add<RenderTestDestroyWhenUnseen>("RenderTestDestroyWhenUnseen");
    // The visibility pass runs in afterLateFrame, hooked into the engine's frame here. Without
    // this line frames would pass with no renderer tested and no report sent.
    e.renderPhase = [this](Engine&) { world.afterLateFrame(); };
    GameObject& c = e.scene.createObject("Camera");
    c.transform().setPosition(vec3(0, 0, -10));  // looking +z at the origin
    cam = &c.addComponent<Camera>();
  }
  GameObject& seenThing(const char* name, const vec3& at, const char* mesh = "cube") {
    GameObject& g = e.scene.createObject(name);
    g.transform().setPosition(at);
    g.addComponent<MeshRenderer>().mesh = mesh;
    return g;
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) e.frame(1.0 / 60);
  }
  Engine e;
  // Declared after the engine whose scene it uses, so it is also destroyed before it.
  RenderWorld world{e.scene};
  Camera* cam = nullptr;
};

TEST_F(RenderVisibility, FiresOnceOnLeavingAndAgainAfterComingBackAndLeaving) {
  GameObject& g = seenThing("Coin", vec3(0));
  auto& counter = g.addComponent<RenderTestInvisibleCounter>();
  auto* r = g.getComponent<MeshRenderer>();
  // The renderer has to be seen once before it can leave; nothing is reported for one that was
  // never in view.
  frames(2);
  EXPECT_TRUE(r->isVisible());
  EXPECT_EQ(counter.count, 0);

  g.transform().setPosition(vec3(0, 0, -30));  // behind the camera
  frames(1);
  EXPECT_EQ(counter.count, 1);
  EXPECT_EQ(counter.lastFrame, e.time.frame);  // the very frame it left
  EXPECT_FALSE(r->isVisible());
  // Staying out of view is not leaving again, so the count must hold however many frames pass.
  frames(5);
  EXPECT_EQ(counter.count, 1);

  g.transform().setPosition(vec3(0, 0, 5));
  // Coming back sends nothing either, but it arms the next report, which the move to the side then
  // sets off.
  frames(3);
  EXPECT_EQ(counter.count, 1);
  g.transform().setPosition(vec3(500, 0, 5));  // far off to the side
  frames(2);
  EXPECT_EQ(counter.count, 2);
}

TEST_F(RenderVisibility, NeverSeenNeverReports) {
  GameObject& g = seenThing("Hidden", vec3(0, 0, -50));
  auto& counter = g.addComponent<RenderTestInvisibleCounter>();
  frames(3);
  // From one place out of view to another, through the view but between frames. Only where the
  // object stands when a frame is tested matters, so this passes unseen.
  g.transform().setPosition(vec3(0, 0, 3000));  // past the far plane: still never seen
  frames(3);
  EXPECT_EQ(counter.count, 0);
}

TEST_F(RenderVisibility, WorldBoundsDecideAndTouchingTheViewCountsAsSeen) {
  // A tall box whose centre is out of view but whose lower end reaches into it.
  GameObject& g = seenThing("Platform", vec3(0, 9.5f, 0), "cube 1 4 1");
  auto& counter = g.addComponent<RenderTestInvisibleCounter>();
  g.transform().setLocalScale(vec3(1, 2, 1));  // 8 tall: from 5.5 to 13.5, the view's top is ~5.8
  frames(1);
  EXPECT_TRUE(g.getComponent<MeshRenderer>()->isVisible());
  // Only the scale changes and the position stays, so the world box has to be worked out anew when
  // an object is scaled and not just when it moves.
  g.transform().setLocalScale(vec3(1));  // 4 tall: from 7.5 up, out of view
  frames(1);
  EXPECT_EQ(counter.count, 1);
}

TEST_F(RenderVisibility, ReportGoesToEnabledComponentsOfThatObjectOnly) {
  GameObject& a = seenThing("A", vec3(0));
  GameObject& b = seenThing("B", vec3(1, 0, 0));
  auto& onA = a.addComponent<RenderTestInvisibleCounter>();
  // Two counters on one object, one of them switched off: the report is given to each enabled
  // component, not just to the object's first.
  auto& offA = a.addComponent<RenderTestInvisibleCounter>();
  auto& onB = b.addComponent<RenderTestInvisibleCounter>();
  offA.setEnabled(false);
  frames(1);
  a.transform().setPosition(vec3(0, 0, -40));
  frames(1);
  EXPECT_EQ(onA.count, 1);
  EXPECT_EQ(offA.count, 0);
  EXPECT_EQ(onB.count, 0);
}

// The pass walks only the renderers whose objects have a listener: one gained after the pass
// began skipping an object is heard, and renderers leaving (which reorders the list) send
// no report to the wrong object.
TEST_F(RenderVisibility, ListenersAddedLaterAreHeardAndLeavingRenderersReorderNothingWrongly) {
  GameObject& quiet = seenThing("Quiet", vec3(0));
  GameObject& gone = seenThing("Gone", vec3(1, 0, 0));
  GameObject& last = seenThing("Last", vec3(-1, 0, 0));
  // The only listener for now, so the pass may leave out Quiet and Gone.
  auto& onLast = last.addComponent<RenderTestInvisibleCounter>();
  frames(2);
  auto& onQuiet = quiet.addComponent<RenderTestInvisibleCounter>();
  // One frame in view with the new listener in place. The pass has to notice the listener and see
  // the renderer here, or there is no leaving to report in the next frame.
  frames(1);
  quiet.transform().setPosition(vec3(0, 0, -40));
  frames(1);
  EXPECT_EQ(onQuiet.count, 1) << "a listener added to an object the pass skipped";
  // Last is still in view, so a report counted here would have been meant for Quiet.
  EXPECT_EQ(onLast.count, 0);

  gone.getComponent<MeshRenderer>()->setEnabled(false);  // the last renderer moves into its slot
  frames(1);
  last.transform().setPosition(vec3(0, 0, -40));
  frames(1);
  // The slot moved when Gone left the list. The report must follow the renderer and not its old
  // place: Last gets its first, and Quiet, long out of view, no second one.
  EXPECT_EQ(onLast.count, 1);
  EXPECT_EQ(onQuiet.count, 1);
}

TEST_F(RenderVisibility, SwitchedOffRenderersAreNotTestedAndMustBeSeenAgain) {
  GameObject& g = seenThing("Bomb", vec3(0));
  auto& counter = g.addComponent<RenderTestInvisibleCounter>();
  auto* r = g.getComponent<MeshRenderer>();
  frames(1);
  // Switching off while in view is not a report, and it forgets that the renderer was seen. That
  // is why coming back on at z -40 counts as never seen and the counter stays at 0.
  r->setEnabled(false);  // the bomb disappears
  g.transform().setPosition(vec3(0, 0, -40));
  frames(2);
  r->setEnabled(true);
  frames(2);
  EXPECT_EQ(counter.count, 0);

  // Switched on again it is tested again, alone or among others.
  seenThing("Other", vec3(2, 0, 0));
  g.transform().setPosition(vec3(0));
  frames(1);
  EXPECT_TRUE(r->isVisible());
  // Off and on again with no frame between, so the renderer leaves the list and rejoins it at
  // once. The next frame has to see it afresh before the move away can be reported.
  r->setEnabled(false);
  r->setEnabled(true);
  frames(1);
  g.transform().setPosition(vec3(0, 0, -40));
  frames(1);
  EXPECT_EQ(counter.count, 1);
}

TEST_F(RenderVisibility, WithoutAnActiveCameraNothingIsSeen) {
  GameObject& g = seenThing("Coin", vec3(0));
  auto& counter = g.addComponent<RenderTestInvisibleCounter>();
  frames(1);
  // With no camera active everything seen so far counts as having left, so the report is sent
  // although the object has not moved.
  cam->gameObject().setActive(false);
  frames(1);
  EXPECT_EQ(counter.count, 1);
}

TEST_F(RenderVisibility, FollowsTheActiveCameraWhenTheGameSwitchesCameras) {
  GameObject& g = seenThing("Tower", vec3(0));
  auto& counter = g.addComponent<RenderTestInvisibleCounter>();
  GameObject& other = e.scene.createObject("Follow");
  other.transform().setPosition(vec3(0, 0, 10));  // looking +z, away from the tower
  // Switched off before the camera is added, so the first frame is judged by the fixture's camera
  // and the tower is seen.
  other.setActive(false);
  other.addComponent<Camera>();
  frames(1);
  // The switch happens between two frames. The tower never moves: it is at z 0, and the new camera
  // stands at z 10 with its back to it.
  cam->gameObject().setActive(false);
  other.setActive(true);
  frames(1);
  EXPECT_EQ(counter.count, 1);
}

TEST_F(RenderVisibility, ParticleEffectLeavingTheViewCanDestroyItself) {
  GameObject& fx = e.scene.createObject("CoinBurst");
  fx.transform().setPosition(vec3(0));
  auto& ps = fx.addComponent<ParticleSystem>();
  fx.addComponent<RenderTestDestroyWhenUnseen>();
  // The handle turns false once the object is gone. After that fx and ps refer to freed memory, so
  // the last check may ask only the handle.
  const ObjectRef handle(&fx);  // the object's memory goes at the end of the frame
  ps.startSpeed = 0.5f;
  frames(12);
  ASSERT_GT(ps.particleCount(), 0);
  EXPECT_TRUE(ps.isVisible());
  // A particle system is seen by its particles and not by its object's position; those already
  // emitted keep their places in the world.
  fx.transform().setPosition(vec3(0, 0, -100));  // the emitter leaves; its particles stay behind
  frames(1);
  EXPECT_TRUE(handle) << "particles still in view keep the effect seen";
  // Takes away what was still in view but does not stop emission. New particles start at the
  // emitter, 90 behind the camera, so the effect leaves the view and its listener destroys it.
  ps.Clear();
  frames(2);
  EXPECT_FALSE(handle);
}

TEST_F(RenderVisibility, RenderersAndCamerasComeFromSceneData) {
  auto data = parseSceneText(R"({"objects": [
    {"name": "Cam", "position": [0, 5, -20], "components": [
      {"type": "Camera", "backgroundColor": [0.1, 0.2, 0.3, 1], "fieldOfView": 40, "depth": 5}]},
    {"name": "Piece", "components": [
      {"type": "MeshRenderer", "mesh": "arc 2.5 5.5 60 0.3", "segments": 12, "material": "Gold"}]},
    {"name": "Dust", "components": [
      {"type": "ParticleSystem", "emissionRate": 0, "bursts": [[0, 12, 0]], "loop": false,
       "duration": 1, "startColor": [1, 1, 0, 1], "maxParticles": 20}]}
  ]})",
                             "render.json");
  loadScene(e, data);
  // One frame wakes the loaded components, fires the burst set for time 0 and runs the visibility
  // pass, which the checks below all rely on.
  frames(1);
  Camera* active = world.activeCamera();
  ASSERT_NE(active, nullptr);
  EXPECT_EQ(active->gameObject().name(), "Cam");
  EXPECT_EQ(active->backgroundColor, vec4(0.1f, 0.2f, 0.3f, 1));
  EXPECT_FLOAT_EQ(active->fieldOfView, 40);
  auto* piece = e.scene.findByPath("Piece")->getComponent<MeshRenderer>();
  EXPECT_EQ(piece->meshSpec().shape, MeshShape::Arc);
  EXPECT_EQ(piece->meshSpec().segments, 12);
  EXPECT_EQ(piece->drawnMaterial().name, "Gold");
  EXPECT_TRUE(piece->isVisible());
  auto* dust = e.scene.findByPath("Dust")->getComponent<ParticleSystem>();
  // The rate is 0, so the count comes from the burst alone, and 12 stays under the cap of 20.
  EXPECT_EQ(dust->particleCount(), 12);
  EXPECT_EQ(dust->particles()[0].color, vec4(1, 1, 0, 1));
}

}  // namespace
}  // namespace egg
