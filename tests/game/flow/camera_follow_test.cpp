// The intro spiral, the follow camera's damping, the shake and the background colour beat, on
// the shipped scene and on small scenes that pin the edge cases.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "game/flow/cam_shake.hpp"
#include "game/flow/camera_follow.hpp"
#include "game/flow/camera_showtime.hpp"
#include "game/flow/colorrandom.hpp"
#include "game/flow/level_manager.hpp"
#include "game/flow/tower_movement.hpp"
#include "game/game_components.hpp"
#include "platform/data/scene_loader.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/scene_loading.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/render_world.hpp"
#include "tests/support/game_harness.hpp"

namespace egg {
namespace {

using test::GameHarness;

float degreesAround(const vec3& centre, const vec3& p) {
  return glm::degrees(std::atan2(p.x - centre.x, p.z - centre.z));
}
// A tower piece is five units tall.
constexpr float kPieceHeight = 5.f;

float horizontalDistance(const vec3& a, const vec3& b) { return glm::length(vec2(a.x - b.x, a.z - b.z)); }
// Whether the camera's view, seen from above, points at the vertical line through centre.
float headingError(const Transform& t, const vec3& centre) {
  vec2 view = glm::normalize(vec2(t.forward().x, t.forward().z));
  vec2 toAxis = glm::normalize(vec2(centre.x - t.position().x, centre.z - t.position().z));
  return glm::length(view - toAxis);
}

// A camera rig without the rest of the game: intro camera with its colour beat, an orbit centre
// off the origin, and a bare object to shake.
class CameraRig : public ::testing::Test {
protected:
  void SetUp() override { registerGameComponents(); }
  void load(float startHeight = 30.f, double dt = 1.0 / 60) {
    dt_ = dt;
    e = std::make_unique<Engine>();
    const std::string scene = R"({ "objects": [
      { "name": "Start", "position": [2, )" +
                              std::to_string(startHeight) +
                              R"(, 19], "rotation": [15, 180, 0] },
      { "name": "Axis", "position": [2, 0, -1] },
      { "name": "Intro", "components": [
        { "type": "Camera" },
        { "type": "CameraShowtime", "introCamStartPosition": { "ref": "Start" }, "orbitObject": { "ref": "Axis" } },
        { "type": "colorrandom", "camera": { "ref": "Intro", "component": "Camera" } } ] },
      { "name": "Shaker", "position": [1, 2, 3], "components": [ { "type": "CamShake" } ] } ] })";
    loadScene(*e, parseSceneText(scene, "cameras.json"));
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) e->frame(dt_);
  }
  Transform& intro() { return e->scene.findByPath("Intro")->transform(); }
  CameraShowtime& showtime() { return *e->scene.find<CameraShowtime>(); }
  colorrandom& colours() { return *e->scene.find<colorrandom>(); }
  Camera& introCamera() { return *e->scene.find<Camera>(); }
  Transform& shaker() { return e->scene.findByPath("Shaker")->transform(); }
  CamShake& shake() { return *e->scene.find<CamShake>(); }

  std::unique_ptr<Engine> e;
  double dt_ = 1.0 / 60;
};

TEST_F(CameraRig, IntroCameraSpiralsBetweenItsHeightsReversingAtEachEnd) {
  const vec3 axis(2, 0, -1);
  const float step = 2.f * 0.05f;  // moveSpeed x frame time
  for (float start : {80.f, 75.f, 7.5f, 5.f}) {
    SCOPED_TRACE(start);
    load(start, 0.05);
    EXPECT_TRUE(approxEqual(intro().localPosition(), vec3(2, start, 19))) << "placed at creation";
    const bool downFirst = start >= 75.f;
    float prev = start, lowest = start, highest = start;
    std::vector<float> turns;
    bool wasRising = false;
    float angle = degreesAround(axis, intro().position());
    for (int i = 0; i < 1600; ++i) {  // 80 s: a full descent and ascent from any of the starts
      frames(1);
      const vec3 p = intro().position();
      ASSERT_NEAR(horizontalDistance(p, axis), 20.f, 1e-2f) << "frame " << i;
      ASSERT_LT(headingError(intro(), axis), 1e-3f) << "keeps facing the tower, frame " << i;
      float turned = degreesAround(axis, p) - angle;
      if (turned < 0) turned += 360.f;
      ASSERT_NEAR(turned, 20.f * 0.05f, 1e-2f) << "frame " << i;
      angle = degreesAround(axis, p);
      const float dh = p.y - prev;
      ASSERT_NEAR(std::fabs(dh), step, 1e-3f) << "frame " << i;
      const bool rising = dh > 0;
      if (i == 0)
        EXPECT_EQ(rising, !downFirst);
      else if (rising != wasRising)
        turns.push_back(prev);
      wasRising = rising;
      lowest = std::min(lowest, p.y);
      highest = std::max(highest, p.y);
      prev = p.y;
    }
    ASSERT_GE(turns.size(), 1u);
    // Each end is reached or just passed by less than one step before the reversal.
    for (size_t k = 0; k < turns.size(); ++k) {
      const bool atBottom = (k % 2 == 0) == downFirst;
      if (atBottom) {
        EXPECT_LE(turns[k], 7.5f);
        EXPECT_GT(turns[k], 7.5f - step - 1e-3f);
      } else {
        EXPECT_GE(turns[k], 75.f);
        EXPECT_LT(turns[k], 75.f + step + 1e-3f);
      }
    }
    EXPECT_GE(lowest, std::min(start, 7.5f - step - 1e-3f));
    EXPECT_LE(highest, std::max(start, 75.f + step + 1e-3f));
  }
}

TEST_F(CameraRig, IntroCameraStartingBetweenTheEndsStaysStill) {
  load(30.f);
  const vec3 before = intro().position();
  frames(120);
  EXPECT_TRUE(approxEqual(intro().position(), before));
  EXPECT_FALSE(showtime().orbitDown);
  EXPECT_FALSE(showtime().orbitUp);
}

TEST_F(CameraRig, ShakeJoltsInTheXyPlaneForItsDurationOfScaledTime) {
  load();
  frames(1);  // the default shake (0 for 0 s) spends its one idle frame
  shake().ShakeCamera(0.35f, 0.3f);
  int jolted = 0, still = 0;
  float longest = 0;
  for (int i = 0; i < 60; ++i) {
    const vec3 before = shaker().position();
    frames(1);
    const vec3 d = shaker().position() - before;
    EXPECT_FLOAT_EQ(d.z, 0.f);
    const float len = glm::length(vec2(d.x, d.y));
    EXPECT_LE(len, 0.35f + 1e-5f);
    longest = std::max(longest, len);
    if (len > 0) {
      EXPECT_EQ(still, 0) << "a jolt after the shake had ended, frame " << i;
      ++jolted;
    } else {
      ++still;
    }
  }
  // 0.3 s at 60 frames a second: the frames with 0.3, 0.283, ..., 0 (or just above it) left.
  EXPECT_GE(jolted, 18);
  EXPECT_LE(jolted, 19);
  EXPECT_GT(longest, 0.1f);
  EXPECT_LT(shake().shakeTimer, 0.f);
}

TEST_F(CameraRig, ShakeIsHeldWhilePausedAndZeroEndsIt) {
  load();
  shake().ShakeCamera(0.35f, 0.3f);
  e->time.timeScale = 0;
  frames(30);
  EXPECT_FLOAT_EQ(shake().shakeTimer, 0.3f) << "the timer runs in scaled time";

  // What the pause and game-over menus do: nothing moves, idle after the next unpaused frame.
  shake().ShakeCamera(0, 0);
  const vec3 before = shaker().position();
  frames(5);
  EXPECT_TRUE(approxEqual(shaker().position(), before));
  EXPECT_FLOAT_EQ(shake().shakeTimer, 0.f);
  e->time.timeScale = 1;
  frames(1);
  EXPECT_LT(shake().shakeTimer, 0.f);
  EXPECT_TRUE(approxEqual(shaker().position(), before));
}

TEST_F(CameraRig, BackgroundChangesOnceTheBeatIsReachedKeepingTheRest) {
  load(30.f, 0.02);
  frames(1);
  const vec4 before = introCamera().backgroundColor;
  colours().elapsedTime = 4.99f;
  frames(1);
  EXPECT_NEAR(colours().elapsedTime, 0.01f, 1e-5f);
  const vec4 after = introCamera().backgroundColor;
  EXPECT_NE(after, before);
  EXPECT_FLOAT_EQ(after.a, 1.f);
  for (int k = 0; k < 3; ++k) {
    EXPECT_GE(after[k], 0.f);
    EXPECT_LE(after[k], 1.f);
  }
  frames(1);
  EXPECT_EQ(introCamera().backgroundColor, after);
  EXPECT_NEAR(colours().elapsedTime, 0.03f, 1e-5f);
}

// The shipped scene: the menu's spiral, the switch to the follow camera, damping and shake.

TEST(GameCameras, IntroCameraCirclesTheTowerRisingWhileTheMenuShows) {
  GameHarness h(0.05);
  h.start();
  auto& show = h.one<CameraShowtime>();
  Transform& cam = show.transform();
  const vec3 start = cam.position();
  EXPECT_LE(start.y, 7.5f);
  EXPECT_TRUE(show.orbitUp) << "rising from the first frame";
  EXPECT_NE(h.engine().render()->activeCamera(), nullptr);
  EXPECT_EQ(h.engine().render()->activeCamera()->gameObject().name(), "IntroCamera");
  const float radius = horizontalDistance(start, vec3(0));
  h.advance(9.0);  // 180 degrees, 18 units up
  EXPECT_NEAR(horizontalDistance(cam.position(), vec3(0)), radius, 1e-2f);
  EXPECT_NEAR(std::fabs(degreesAround(vec3(0), cam.position()) - degreesAround(vec3(0), start)), 180.f, 0.5f);
  EXPECT_NEAR(cam.position().y, start.y + 18.f, 0.15f);
  EXPECT_LT(headingError(cam, vec3(0)), 1e-3f);
  EXPECT_TRUE(show.orbitUp);
  h.advance(11.0);  // past the top at 75 of its own height, on the way down again
  EXPECT_TRUE(show.orbitDown);
  EXPECT_LT(cam.localPosition().y, 75.f);
  EXPECT_GT(cam.localPosition().y, 60.f);
}

// Left on the menu, the player keeps seeing the tower: through a whole climb and descent the
// middle of the view stays within a piece's height of the tower's foot and top.
TEST(GameCameras, IntroCameraKeepsTheTowerInViewThroughItsWholeSpiral) {
  GameHarness h(0.05);
  h.start().frames(1);
  float foot = 1e9f, top = -1e9f;
  for (TowerMovement* piece : h.scene().findAll<TowerMovement>()) {
    foot = std::min(foot, piece->transform().position().y);
    top = std::max(top, piece->transform().position().y + kPieceHeight);
  }
  ASSERT_LT(foot, top);
  Transform& cam = h.one<CameraShowtime>().transform();
  float lowest = 1e9f, highest = -1e9f;
  while (h.run->clock() < 70.0) {  // one whole cycle and more
    h.advance(0.5);
    const vec3 forward = cam.forward();
    // Where the view's middle meets the tower's axis.
    const float seen = cam.position().y + forward.y * horizontalDistance(cam.position(), vec3(0)) /
                                              glm::length(vec2(forward.x, forward.z));
    lowest = std::min(lowest, seen);
    highest = std::max(highest, seen);
    ASSERT_GT(seen, foot - kPieceHeight) << "looking below the tower at " << h.run->clock() << " s";
    ASSERT_LT(seen, top + kPieceHeight) << "looking over the tower at " << h.run->clock() << " s";
  }
  EXPECT_LT(lowest, foot + kPieceHeight) << "the spiral reaches down to the foot";
  EXPECT_GT(highest, top - kPieceHeight) << "and up to the top";
}

TEST(GameCameras, MenuBackgroundChangesEveryFiveSecondsRepeatablyForASeed) {
  auto colourChanges = [](unsigned long long seed) {
    GameHarness h(1.0 / 60, seed);
    h.start();
    Camera& cam = *h.one<colorrandom>().camera;
    std::vector<std::pair<double, vec4>> changes;
    vec4 last = cam.backgroundColor;
    while (h.run->clock() < 10.5) {
      h.frames(1);
      if (cam.backgroundColor != last) changes.push_back({h.run->clock(), last = cam.backgroundColor});
    }
    return changes;
  };
  auto a = colourChanges(7), b = colourChanges(7), c = colourChanges(8);
  ASSERT_EQ(a.size(), 2u);
  EXPECT_NEAR(a[0].first, 5.0, 1.0 / 60 + 1e-9);
  EXPECT_NEAR(a[1].first, 10.0, 1.0 / 60 + 1e-9);
  ASSERT_EQ(b.size(), 2u);
  EXPECT_EQ(a[0].second, b[0].second);
  EXPECT_EQ(a[1].second, b[1].second);
  ASSERT_FALSE(c.empty());
  EXPECT_NE(a[0].second, c[0].second);
}

class FollowCamera : public ::testing::Test {
protected:
  void SetUp() override {
    h.start().frames(2);
    lm = &h.one<LevelManager>();
    follow = &h.one<CameraFollow>();
    egg = &follow->target->transform();
    lm->GameReady();
    h.frames(1);
  }
  vec3 goal() const { return egg->transformPoint(vec3(follow->camXPos, follow->camYPos, follow->camZPos)); }
  Transform& cam() { return follow->transform(); }

  GameHarness h;
  LevelManager* lm = nullptr;
  CameraFollow* follow = nullptr;
  Transform* egg = nullptr;
};

TEST_F(FollowCamera, GameReadySwitchesToTheFollowCameraForGood) {
  EXPECT_FALSE(lm->introCamera->activeSelf());
  EXPECT_TRUE(lm->followCamera->activeSelf());
  EXPECT_EQ(&follow->gameObject(), lm->followCamera.get());
  EXPECT_EQ(&h.engine().render()->activeCamera()->gameObject(), lm->followCamera.get());
  lm->GameStart();
  h.advance(2.0);
  EXPECT_FALSE(lm->introCamera->activeSelf());
  EXPECT_TRUE(lm->followCamera->activeSelf());
}

TEST_F(FollowCamera, TrailsTheEggWithCriticalDampingAndKeepsItsRotation) {
  EXPECT_TRUE(approxEqual(cam().position(), goal())) << "the scene places it on its goal behind and above";
  EXPECT_GT(cam().position().y, egg->position().y);
  EXPECT_GT(cam().position().z, egg->position().z);
  const quat rot = cam().rotation();

  egg->setPosition(egg->position() + vec3(0, 5, 0));
  const vec3 target = goal();
  const float gap = target.y - cam().position().y;
  // After one smoothing time a critically damped follow has (1 + 2) e^-2 of the gap left.
  for (int i = 0; i < 30; ++i) {
    h.frames(1);
    ASSERT_LE(cam().position().y, target.y + 1e-5f) << "no overshoot, frame " << i;
  }
  const float left = (target.y - cam().position().y) / gap;
  EXPECT_NEAR(left, 3.f * std::exp(-2.f), 0.03f);
  EXPECT_GT(glm::length(follow->velocity), 0.f) << "the velocity is carried between frames";
  h.advance(3.0);
  EXPECT_LT(glm::length(cam().position() - target), 1e-3f);
  EXPECT_TRUE(approxEqual(cam().rotation(), rot));

  // Scaled time: a paused game holds the camera where it is.
  egg->setPosition(egg->position() + vec3(0, 2, 0));
  h.engine().time.timeScale = 0;
  const vec3 held = cam().position();
  h.frames(10);
  EXPECT_TRUE(approxEqual(cam().position(), held));
}

TEST_F(FollowCamera, ShakeJoltsTheCameraAndTheFollowSettlesItBack) {
  auto& shake = h.one<CamShake>();
  EXPECT_EQ(&shake.gameObject(), lm->followCamera.get());
  const vec3 home = goal();
  shake.ShakeCamera(0.35f, 0.3f);
  float furthest = 0;
  for (int i = 0; i < 18; ++i) {
    h.frames(1);
    furthest = std::max(furthest, glm::length(cam().position() - home));
  }
  EXPECT_GT(furthest, 0.01f);
  h.advance(3.0);
  EXPECT_LT(shake.shakeTimer, 0.f);
  EXPECT_LT(glm::length(cam().position() - home), 1e-3f);
}

}  // namespace
}  // namespace egg
