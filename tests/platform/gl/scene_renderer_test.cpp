// The GL renderer on the offscreen driver: the real game scene and small built scenes, checked by
// the pixels at the places where things project.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>

#include "platform/app/window.hpp"
#include "platform/core/game_object.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/platform_components.hpp"
#include "platform/gl/gl_renderer.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "platform/render/particle_system.hpp"
#include "platform/render/render_world.hpp"
#include "platform/ui/ui_layout.hpp"
#include "platform/ui/ui_widgets.hpp"
#include "tests/support/game_harness.hpp"
#include "tests/support/offscreen_gl.hpp"

namespace egg {
namespace {

class GlOffscreen : public ::testing::Test {
protected:
  static void SetUpTestSuite() { test::openOffscreenGl(360, 640, window_, renderer_); }
  static void TearDownTestSuite() { test::closeOffscreenGl(window_, renderer_); }
  void SetUp() override {
    if (!renderer_) GTEST_SKIP() << "no offscreen GL context";
    renderer_->setQuality(nullptr);
  }
  static Screenshot draw(Engine& e) {
    renderer_->draw(e.scene, e.input, window_->drawableWidth(), window_->drawableHeight());
    return renderer_->readView();
  }
  static inline Window* window_ = nullptr;
  static inline GlRenderer* renderer_ = nullptr;
};

float distance(const vec4& a, const vec4& b) { return glm::length(vec3(a) - vec3(b)); }
// Colour without its brightness: lighting changes how bright a surface is, not what colour.
vec3 chroma(const vec4& c) { return vec3(c) / std::max(c.r + c.g + c.b, 1e-3f); }

// The first tower core in front of the camera: a point on its surface facing the camera, halfway
// between the platform levels of its piece so that no platform of the piece covers it.
std::optional<vec3> towerPoint(Engine& e, const Camera& cam) {
  const vec3 eye = cam.transform().position();
  std::optional<vec3> best;
  float bestScore = 1e9f;
  for (Renderer* r : e.render()->renderers()) {
    auto* mr = dynamic_cast<MeshRenderer*>(r);
    if (!mr || !mr->isActiveAndEnabled() || mr->drawnMaterial().name != "Tower") continue;
    const vec3 axis = mr->transform().position();
    vec3 toEye = eye - axis;
    toEye.y = 0;
    const vec3 p = vec3(axis.x, axis.y - 1.25f, axis.z) + glm::normalize(toEye) * (mr->meshSpec().p[0] - 0.05f);
    auto ndc = cam.worldToNdc(p);
    if (!ndc || std::abs(ndc->x) > 0.8f || std::abs(ndc->y) > 0.8f) continue;
    // Nearest the middle of the view, where nothing of the pieces around reaches in front.
    const float score = std::abs(ndc->y) + std::abs(ndc->x);
    if (score < bestScore) {
      bestScore = score;
      best = p;
    }
  }
  return best;
}

struct GameShot {
  const char* name;
  std::vector<ScheduledCall> calls;
  double at;
  bool playButtonShows;
};

void PrintTo(const GameShot& s, std::ostream* os) { *os << s.name; }

class GlGameScene : public GlOffscreen, public ::testing::WithParamInterface<GameShot> {};

TEST_P(GlGameScene, TowerAndPlayButtonShowInTheirColours) {
  const GameShot& shot = GetParam();
  test::GameHarness h;
  h.options.calls = shot.calls;
  h.start();
  h.advance(shot.at);
  const Screenshot pic = draw(h.engine());
  ASSERT_EQ(pic.width * 16, pic.height * 9);

  Camera* cam = h.engine().render()->activeCamera();
  ASSERT_NE(cam, nullptr);
  const vec4 bg = cam->backgroundColor;
  const auto tower = h.engine().render()->materials().find("Tower");
  ASSERT_NE(tower, nullptr);

  auto point = towerPoint(h.engine(), *cam);
  ASSERT_TRUE(point.has_value()) << "no tower piece in view";
  const vec3 ndc = *cam->worldToNdc(*point);
  const vec4 px = pic.atNdc(ndc.x, ndc.y);
  EXPECT_GT(distance(px, bg), 0.2f) << "background where the tower should be";
  EXPECT_LT(glm::length(chroma(px) - chroma(tower->color())), 0.05f)
      << "tower pixel " << px.r << "," << px.g << "," << px.b;

  GameObject* button = h.scene().findByPath("Canvas/PlayButton");
  ASSERT_NE(button, nullptr);
  const UiRect rect = uiRect(*button);
  const vec4 b = pic.atCanvas(rect.centre.x, rect.centre.y);
  if (shot.playButtonShows) {
    const vec4 want = button->getComponent<Image>()->color;
    EXPECT_LT(distance(b, want), 0.08f) << "play button pixel " << b.r << "," << b.g << "," << b.b;
    EXPECT_GT(distance(b, bg), 0.2f);
  } else {
    EXPECT_GT(distance(b, vec4(1.f)), 0.2f) << "the play button still shows";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Shots, GlGameScene,
    ::testing::Values(GameShot{"MenuAtOneSecond", {}, 1.0, true},
                      GameShot{"RunAtFiveSeconds",
                               {{0.4, "LevelManager", "GameReady"}, {0.5, "LevelManager", "GameStart"}},
                               5.0,
                               false}),
    [](const auto& info) { return std::string(info.param.name); });

// A built scene: a camera looking +z at a cube, a switched-off cube beside it and particles.
class GlBuiltScene : public GlOffscreen {
protected:
  void SetUp() override {
    GlOffscreen::SetUp();
    registerPlatformComponents();
    GameObject& c = e.scene.createObject("Camera");
    c.transform().setPosition(vec3(0, 0, -10));
    cam = &c.addComponent<Camera>();
    cam->backgroundColor = vec4(0.1f, 0.1f, 0.1f, 1.f);
    Material red;
    red.name = "Red";
    red.colors[Material::kMainColor] = vec4(0.9f, 0.1f, 0.1f, 1.f);
    world.materials().define(red);
    Material green;
    green.name = "Spark";
    green.colors[Material::kMainColor] = vec4(0.1f, 1.f, 0.2f, 1.f);
    world.materials().define(green);
  }
  MeshRenderer& cube(const char* name, const vec3& at) {
    GameObject& g = e.scene.createObject(name);
    g.transform().setPosition(at);
    auto& r = g.addComponent<MeshRenderer>();
    r.mesh = "cube 2 2 2";
    r.setMaterial("Red");
    return r;
  }
  vec4 at(const Screenshot& pic, const vec3& world) {
    auto ndc = cam->worldToNdc(world);
    EXPECT_TRUE(ndc.has_value());
    return ndc ? pic.atNdc(ndc->x, ndc->y) : vec4(-1.f);
  }
  Engine e;
  RenderWorld world{e.scene};
  Camera* cam = nullptr;
};

TEST_F(GlBuiltScene, DrawsEnabledMeshesLitInTheirColourAndSkipsDisabledOnes) {
  cube("Shown", vec3(-2, 0, 0));
  MeshRenderer& hidden = cube("Hidden", vec3(2, 0, 0));
  hidden.setEnabled(false);
  e.frame(1.0 / 60);
  const Screenshot pic = draw(e);
  const vec4 shown = at(pic, vec3(-2, 0, -1));  // the face towards the camera
  EXPECT_GT(shown.r, 0.3f);
  EXPECT_LT(glm::length(chroma(shown) - chroma(vec4(0.9f, 0.1f, 0.1f, 1))), 0.08f);
  EXPECT_LT(distance(at(pic, vec3(2, 0, -1)), cam->backgroundColor), 0.02f);

  hidden.setEnabled(true);
  hidden.material().setColor(Material::kMainColor, vec4(0.1f, 0.2f, 0.9f, 1.f));  // its own copy
  const Screenshot again = draw(e);
  const vec4 blue = at(again, vec3(2, 0, -1));
  EXPECT_GT(blue.b, blue.r + 0.2f);
  EXPECT_GT(at(again, vec3(-2, 0, -1)).r, blue.r + 0.2f) << "tinting one renderer changed the other";
}

TEST_F(GlBuiltScene, ParticlesFaceTheCameraInTheirColourUpToTheBudget) {
  GameObject& g = e.scene.createObject("Sparks");
  g.transform().setPosition(vec3(0, 0, 0));
  auto& ps = g.addComponent<ParticleSystem>();
  ps.startSpeed = 0;
  ps.startSize = 1.5f;
  ps.emissionRate = 0;
  ps.bursts = {vec3(0, 1, 0)};
  ps.materialName = "Spark";
  ps.Play();
  e.frame(1.0 / 60);
  ASSERT_EQ(ps.particleCount(), 1);
  // Seen edge-on a flat quad would vanish; a billboard shows its disc from any side.
  for (float yaw : {0.f, 90.f}) {
    cam->transform().setPosition(glm::angleAxis(glm::radians(yaw), kUp) * vec3(0, 0, -10));
    cam->transform().setRotation(glm::angleAxis(glm::radians(yaw), kUp));
    const Screenshot pic = draw(e);
    const vec4 c = at(pic, vec3(0));
    EXPECT_GT(c.g, 0.6f) << "yaw " << yaw;
    EXPECT_LT(c.r, 0.3f) << "yaw " << yaw;
    EXPECT_EQ(renderer_->stats().particles, 1);
  }
  QualityLevels none;
  none.setLevel(0);
  renderer_->setQuality(&none);
  ps.maxParticles = 1000;
  ps.bursts = {vec3(0, 500, 0)};
  ps.Stop();
  ps.Clear();
  ps.Play();
  e.frame(0.5);
  ASSERT_GT(ps.particleCount(), none.current().particleBudget);
  draw(e);
  EXPECT_EQ(renderer_->stats().particles, none.current().particleBudget);
}

TEST_F(GlBuiltScene, QualityLevelSetsSceneResolutionAndMultisamplingWaitsToBeApplied) {
  cube("Shown", vec3(0, 0, 0));
  e.frame(1.0 / 60);
  QualityLevels q;
  renderer_->setQuality(&q);
  q.setLevel(0);
  Screenshot pic = draw(e);
  const auto& s = renderer_->stats();
  EXPECT_EQ(s.sceneWidth, static_cast<int>(std::lround(pic.width * q.current().renderScale)));
  EXPECT_GT(at(pic, vec3(0, 0, -1)).r, 0.3f) << "the scaled-down scene does not reach the view";

  const int before = q.appliedMsaaSamples();
  q.setLevel(4);
  draw(e);
  EXPECT_EQ(renderer_->stats().samples, std::max(1, std::min(before, gl.maxSamples)));
  q.applyExpensiveChanges();
  pic = draw(e);
  EXPECT_EQ(renderer_->stats().samples, std::min(4, gl.maxSamples));
  EXPECT_EQ(renderer_->stats().sceneWidth, pic.width);
  EXPECT_GT(at(pic, vec3(0, 0, -1)).r, 0.3f);
}

TEST(GlScreenshotFlag, HeadlessRunWritesThePictureOfItsViewAtTheGivenTime) {
  test::TempFolder dir;
  const std::string png = dir.path() + "/shot.png";
  const std::string cmd = std::string(EGGSPIRE_BINARY) + " --headless --window 180x320 --screenshot " + png +
                          " --at 0.5 --data-dir " + dir.path() + " > " + dir.path() + "/report.json 2>/dev/null";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  std::ifstream in(png, std::ios::binary);
  ASSERT_TRUE(in) << "no picture written";
  unsigned char head[24] = {};
  in.read(reinterpret_cast<char*>(head), sizeof head);
  ASSERT_EQ(std::string(reinterpret_cast<char*>(head) + 1, 3), "PNG");
  auto be32 = [&](int at) { return head[at] << 24 | head[at + 1] << 16 | head[at + 2] << 8 | head[at + 3]; };
  EXPECT_EQ(be32(16), 180);
  EXPECT_EQ(be32(20), 320);
  // Without --seconds the run ends at the picture's time.
  std::ifstream report(dir.path() + "/report.json");
  const auto json = nlohmann::json::parse(report);
  EXPECT_NEAR(json["seconds"].get<double>(), 0.5, 1e-6);
}

}  // namespace
}  // namespace egg
