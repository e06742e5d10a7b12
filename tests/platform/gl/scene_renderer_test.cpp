// The GL renderer on the offscreen driver: the real game scene and small built scenes, checked by
// the pixels at the places where things project.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <tuple>

#include "platform/app/window.hpp"
#include "platform/core/game_object.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/platform_components.hpp"
#include "platform/gl/gl_renderer.hpp"
#include "platform/render/blob_shadow.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "platform/render/occluder.hpp"
#include "platform/render/particle_system.hpp"
#include "platform/render/render_world.hpp"
#include "platform/render/sky_gradient.hpp"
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
    renderer_->setSoftwarePath(false);
    renderer_->setSkyGradient(true);
    renderer_->setStreamWorld(renderer_->softwareRasterizer());
  }
  // The share of pixels whose colour differs by more than one step in any channel.
  static double differingShare(const Screenshot& a, const Screenshot& b) {
    EXPECT_EQ(a.rgba.size(), b.rgba.size());
    if (a.rgba.size() != b.rgba.size() || a.rgba.empty()) return 1.0;
    size_t differing = 0;
    for (size_t i = 0; i < a.rgba.size(); i += 4)
      for (size_t c = 0; c < 3; ++c)
        if (std::abs(a.rgba[i + c] - b.rgba[i + c]) > 1) {
          ++differing;
          break;
        }
    return static_cast<double>(differing) / static_cast<double>(a.rgba.size() / 4);
  }
  // The frame drawn as one stream of triangles moved on the CPU and drawn instanced.
  static std::pair<Screenshot, Screenshot> streamedAndInstanced(Engine& e) {
    renderer_->setStreamWorld(true);
    Screenshot streamed = draw(e);
    renderer_->setStreamWorld(false);
    Screenshot instanced = draw(e);
    renderer_->setStreamWorld(renderer_->softwareRasterizer());
    return {std::move(streamed), std::move(instanced)};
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

TEST_P(GlGameScene, StreamedAndInstancedWorldsLookTheSame) {
  const GameShot& shot = GetParam();
  test::GameHarness h;
  h.options.calls = shot.calls;
  h.start();
  h.advance(shot.at);
  const auto [streamed, instanced] = streamedAndInstanced(h.engine());
  // Only edges where surfaces meet at one depth may come out of another order.
  EXPECT_LT(differingShare(streamed, instanced), 0.002);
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
  // The sky's colour where `world` projects.
  vec4 skyAt(const vec3& world) {
    auto ndc = cam->worldToNdc(world);
    EXPECT_TRUE(ndc.has_value());
    return vec4(SkyGradient::of(cam->backgroundColor).at(ndc ? (ndc->y + 1.f) * 0.5f : -1.f), 1.f);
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
  EXPECT_LT(distance(at(pic, vec3(2, 0, -1)), skyAt(vec3(2, 0, -1))), 0.02f);

  hidden.setEnabled(true);
  hidden.material().setColor(Material::kMainColor, vec4(0.1f, 0.2f, 0.9f, 1.f));  // its own copy
  const Screenshot again = draw(e);
  const vec4 blue = at(again, vec3(2, 0, -1));
  EXPECT_GT(blue.b, blue.r + 0.2f);
  EXPECT_GT(at(again, vec3(-2, 0, -1)).r, blue.r + 0.2f) << "tinting one renderer changed the other";
}

TEST_F(GlBuiltScene, StreamedCopiesKeepTheirFacesTurnedOrMirroredAndTheirOwnColours) {
  cube("Plain", vec3(-3, 2, 0));
  MeshRenderer& turned = cube("Turned", vec3(0, 2, 0));
  turned.transform().setRotation(glm::angleAxis(0.6f, glm::normalize(vec3(1, 1, 0))));
  MeshRenderer& mirrored = cube("Mirrored", vec3(3, 2, 0));
  mirrored.transform().setLocalScale(vec3(-1, 1.5f, 1));
  MeshRenderer& squashed = cube("Squashed", vec3(-2, -2, 0));
  squashed.transform().setLocalScale(vec3(1.5f, 0.5f, 1));
  MeshRenderer& blue = cube("Blue", vec3(2, -2, 0));
  blue.material().setColor(Material::kMainColor, vec4(0.1f, 0.2f, 0.9f, 1.f));
  e.frame(1.0 / 60);
  const auto [streamed, instanced] = streamedAndInstanced(e);
  EXPECT_LT(differingShare(streamed, instanced), 0.002);
  // A mirrored copy drawn with the wrong winding would show its inside, or nothing.
  const vec4 front = at(streamed, vec3(3, 2, -1));
  EXPECT_GT(front.r, 0.3f);
  EXPECT_LT(glm::length(chroma(front) - chroma(vec4(0.9f, 0.1f, 0.1f, 1))), 0.08f);
  const vec4 b = at(streamed, vec3(2, -2, -1));
  EXPECT_GT(b.b, b.r + 0.2f);
}

TEST_F(GlBuiltScene, SkyIsAGradientWhereverNothingIsDrawn) {
  cam->backgroundColor = vec4(0.2f, 0.3f, 0.5f, 1.f);
  cube("Middle", vec3(0, 0, 0));
  e.frame(1.0 / 60);
  const Screenshot pic = draw(e);
  const SkyGradient sky = SkyGradient::of(cam->backgroundColor);
  EXPECT_GT(glm::length(sky.bottom - sky.top), 0.15f) << "a gradient too faint to see";
  for (float up : {0.03f, 0.25f, 0.5f, 0.75f, 0.97f}) {
    const vec4 px = pic.atNdc(0.8f, up * 2.f - 1.f);
    EXPECT_LT(glm::length(vec3(px) - sky.at(up)), 0.03f) << "at " << up << " of the height";
  }
  EXPECT_GT(distance(at(pic, vec3(0, 0, -1)), vec4(sky.at(0.5f), 1.f)), 0.2f) << "sky drawn over the cube";
}

TEST_F(GlBuiltScene, WithoutTheGradientTheSkyIsThePlainBackground) {
  cam->backgroundColor = vec4(0.2f, 0.3f, 0.5f, 1.f);
  e.frame(1.0 / 60);
  renderer_->setSkyGradient(false);
  const Screenshot pic = draw(e);
  for (float up : {0.03f, 0.5f, 0.97f})
    EXPECT_LT(distance(pic.atNdc(0.8f, up * 2.f - 1.f), cam->backgroundColor), 0.02f) << "at " << up;
}

// A pale slab seen from above and in front, a green block that can stand between the camera and
// the middle of the slab, and a shadow that can lie there.
class GlShadowScene : public GlBuiltScene {
protected:
  void SetUp() override {
    GlBuiltScene::SetUp();
    if (IsSkipped()) return;
    Material pale;
    pale.name = "Pale";
    pale.colors[Material::kMainColor] = vec4(0.85f, 0.85f, 0.8f, 1.f);
    world.materials().define(pale);
    cam->transform().setPosition(vec3(0, 5, -8.66f));
    cam->transform().setRotation(glm::angleAxis(glm::radians(30.f), kRight));
    MeshRenderer& floor = cube("Slab", vec3(0, 0, 0));
    floor.mesh = "cube 6 0.3 6";
    floor.setMaterial("Pale");
    blocker = &cube("Blocker", vec3(0, 2.6f, -4.3f));
    blocker->mesh = "cube 1 1 1";
    blocker->setMaterial("Spark");
    blocker->setEnabled(false);
    GameObject& s = e.scene.createObject("Shadow");
    shadow = &s.addComponent<BlobShadow>();
    e.frame(1.0 / 60);
  }
  static constexpr float kTop = 0.15f;
  MeshRenderer* blocker = nullptr;
  BlobShadow* shadow = nullptr;
};

TEST_F(GlShadowScene, ShadowDarkensTheSurfaceUnderItSoftlyAndNothingElse) {
  const Screenshot bare = draw(e);
  EXPECT_EQ(renderer_->stats().shadows, 0) << "drawn before it was placed";
  shadow->place(vec3(0, kTop + 0.03f, 0), kUp, 1.f, 1.f);
  const Screenshot shaded = draw(e);
  EXPECT_EQ(renderer_->stats().shadows, 1);
  const vec3 centre(0, kTop, 0), edge(0.8f, kTop, 0), outside(2.2f, kTop, 0);
  const float lit = at(bare, centre).g;
  EXPECT_LT(at(shaded, centre).g, lit * 0.6f) << "no shadow under it";
  EXPECT_LT(at(shaded, centre).g, at(shaded, edge).g) << "not darkest at its centre";
  EXPECT_LT(at(shaded, edge).g, at(bare, edge).g) << "edge untouched: a hard disc";
  EXPECT_LT(distance(at(shaded, outside), at(bare, outside)), 0.01f) << "darkens beyond its radius";

  shadow->hide();
  const Screenshot gone = draw(e);
  EXPECT_LT(distance(at(gone, centre), at(bare, centre)), 0.01f) << "still drawn once hidden";
}

TEST_F(GlShadowScene, SomethingInFrontOfTheShadowHidesIt) {
  blocker->setEnabled(true);
  e.frame(1.0 / 60);
  const vec3 centre(0, kTop, 0);
  const Screenshot bare = draw(e);
  const vec4 block = at(bare, centre);
  ASSERT_GT(block.g, block.r + 0.3f) << "the block does not cover the slab's middle";
  shadow->place(vec3(0, kTop + 0.03f, 0), kUp, 1.f, 1.f);
  const Screenshot shaded = draw(e);
  EXPECT_EQ(renderer_->stats().shadows, 1);
  EXPECT_LT(distance(at(shaded, centre), block), 0.01f) << "the shadow shows through the block";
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

// A see-through ghost in front of the tower, behind a platform, and in front of another ghost.
TEST_F(GlBuiltScene, SeeThroughMeshesShowWhatIsBehindHideBehindWhatIsInFrontAndLayerNearestOnTop) {
  auto glass = [&](const char* name, const vec4& colour) {
    Material m;
    m.name = name;
    m.colors[Material::kMainColor] = colour;
    world.materials().define(m);
  };
  glass("GlassWhite", vec4(1.f, 1.f, 1.f, 0.5f));
  glass("GlassGreen", vec4(0.1f, 1.f, 0.1f, 0.5f));
  glass("GlassBlue", vec4(0.1f, 0.1f, 1.f, 0.5f));
  auto pane = [&](const char* name, const vec3& at, const char* material) {
    MeshRenderer& r = cube(name, at);
    r.mesh = "cube 1.6 1.6 0.2";
    r.setMaterial(material);
  };
  cube("SolidBehind", vec3(-2.5f, 0, 0));
  pane("GlassInFront", vec3(-2.5f, 0, -3), "GlassWhite");
  pane("GlassBehind", vec3(0, 0, 0), "GlassWhite");
  cube("SolidInFront", vec3(0, 0, -3));
  // Listed nearest first, so only sorting puts the far one down first.
  pane("GreenNear", vec3(2.5f, 0, -3), "GlassGreen");
  pane("BlueFar", vec3(2.5f, 0, 0), "GlassBlue");
  e.frame(1.0 / 60);
  const Screenshot pic = draw(e);

  const vec4 solid = at(pic, vec3(0, 0, -4));
  const vec4 through = at(pic, vec3(-2.5f, 0, -3.1f));
  EXPECT_GT(through.r, 0.3f);
  EXPECT_GT(through.g, solid.g + 0.15f) << "the glass lightens the red behind it";
  EXPECT_GT(through.r, through.g + 0.15f) << "the red shows through";
  EXPECT_LT(glm::length(chroma(solid) - chroma(vec4(0.9f, 0.1f, 0.1f, 1))), 0.08f)
      << "glass behind a solid platform draws nothing over it";
  const vec4 layered = at(pic, vec3(2.5f, 0, -3.1f));
  EXPECT_GT(layered.g, layered.b + 0.1f) << "the nearer glass lies on top";
  EXPECT_GT(layered.b, cam->backgroundColor.b + 0.05f) << "the farther glass shows through it";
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

// Lit per vertex, a textured sphere and a cube seen from above at an angle look as they do lit
// per pixel: every pixel close, on average closer still.
TEST_F(GlBuiltScene, SoftwarePathLightsMeshesPerVertexAlmostAsPerPixel) {
  Material checker;
  checker.name = "Checker";
  checker.colors[Material::kMainColor] = vec4(0.3f, 0.7f, 0.9f, 1.f);
  checker.texture = "checker";
  world.materials().define(checker);
  cam->transform().setPosition(vec3(0, 4, -9));
  cam->transform().setRotation(glm::angleAxis(glm::radians(24.f), kRight));
  cube("Block", vec3(-1.6f, 0, 0)).transform().setRotation(glm::angleAxis(glm::radians(35.f), kUp));
  MeshRenderer& ball = cube("Ball", vec3(1.6f, 0, 0));
  ball.mesh = "sphere 1.3";
  ball.setMaterial("Checker");
  e.frame(1.0 / 60);
  const Screenshot perPixel = draw(e);
  renderer_->setSoftwarePath(true);
  renderer_->setSkyGradient(true);  // the same sky behind, to compare the lighting alone
  const Screenshot perVertex = draw(e);
  ASSERT_EQ(perPixel.width, perVertex.width);
  float sum = 0.f, worst = 0.f;
  int n = 0;
  for (int y = 4; y < perPixel.height; y += 8)
    for (int x = 4; x < perPixel.width; x += 8) {
      const float d = distance(perPixel.pixel(x, y), perVertex.pixel(x, y));
      sum += d;
      worst = std::max(worst, d);
      ++n;
    }
  EXPECT_LT(sum / static_cast<float>(n), 0.01f);
  EXPECT_LT(worst, 0.15f);
  const vec4 block = at(perVertex, vec3(-1.6f, 1.f, 0));  // its top face
  EXPECT_GT(block.r, block.g + 0.3f) << "the block lost its colour";
}

TEST_F(GlBuiltScene, SoftwarePathDrawsTheSceneAtTheViewsSizeWhateverTheLevel) {
  cube("Shown", vec3(0, 0, 0));
  e.frame(1.0 / 60);
  QualityLevels q;
  renderer_->setQuality(&q);
  renderer_->setSoftwarePath(true);
  q.setLevel(0, true);
  const Screenshot pic = draw(e);
  EXPECT_EQ(renderer_->stats().sceneWidth, pic.width);
  EXPECT_EQ(renderer_->stats().sceneHeight, pic.height);
  EXPECT_GT(at(pic, vec3(0, 0, -1)).r, 0.3f);
}

// An opaque column 12 high at the origin, with its occluder just inside its open tube.
Occluder& opaqueColumn(Scene& scene) {
  GameObject& column = scene.createObject("Column");
  auto& tube = column.addComponent<MeshRenderer>();
  tube.mesh = "tube 2 12";
  tube.setMaterial("Spark");
  auto& occluder = column.addComponent<Occluder>();
  occluder.radius = 1.98f;
  occluder.height = 12.f;
  return occluder;
}

// A block behind an opaque column from the camera: not drawn, and the picture the same as when
// it is drawn; one beside the column still drawn.
TEST_F(GlBuiltScene, MeshesWhollyBehindAnOccluderAreLeftOutUnseen) {
  cam->transform().setPosition(vec3(0, 0, -12));
  Occluder& occluder = opaqueColumn(e.scene);
  cube("Behind", vec3(0, 0, 5)).mesh = "cube 1 1 1";
  cube("Beside", vec3(4, 0, 0));
  e.frame(1.0 / 60);
  const Screenshot without = draw(e);
  EXPECT_EQ(renderer_->stats().occluded, 1);
  EXPECT_EQ(renderer_->stats().meshes, 2);
  EXPECT_GT(at(without, vec3(4, 0, -1)).r, 0.3f) << "the block beside the column is gone";
  occluder.setEnabled(false);
  const Screenshot with = draw(e);
  EXPECT_EQ(renderer_->stats().occluded, 0);
  EXPECT_EQ(renderer_->stats().meshes, 3);
  EXPECT_EQ(with.rgba, without.rgba) << "what the occluder left out showed";
}

// A platform wrapped three quarters around a column, seen from above its rim: streamed, the
// triangles the column hides are left out, and the picture is the one with all of them drawn.
TEST_F(GlBuiltScene, StreamedTrianglesHiddenBehindAnOccluderAreLeftOutUnseen) {
  renderer_->setStreamWorld(true);
  cam->transform().setPosition(vec3(0, 3, -12));
  Occluder& occluder = opaqueColumn(e.scene);
  GameObject& ledge = e.scene.createObject("Ledge");
  ledge.transform().setPosition(vec3(0, -1, 0));
  auto& platform = ledge.addComponent<MeshRenderer>();
  platform.mesh = "ledge 2 5 270 0.3";  // centred on +z, behind the column, its ends beside it
  platform.setMaterial("Red");
  e.frame(1.0 / 60);
  const Screenshot without = draw(e);
  const int left = renderer_->stats().triangles;
  EXPECT_EQ(renderer_->stats().occluded, 0) << "the ledge shows: no whole mesh may be left out";
  EXPECT_GT(at(without, vec3(4.5f, -0.85f, -1.f)).r, 0.3f) << "the ledge's end beside the column is gone";
  occluder.setEnabled(false);
  const Screenshot with = draw(e);
  const int all = renderer_->stats().triangles;
  EXPECT_LT(left, all - 20) << "the triangles behind the column were drawn";
  EXPECT_EQ(with.rgba, without.rgba) << "what the occluder left out showed";
}

// An opaque rounded panel over the middle of the view, over cubes wholly under it, across its
// edges and beside it: the world is drawn around the panel, the cube under it not at all, and
// every pixel outside the panel is the one drawn when the panel is a shade short of opaque and
// the world is drawn whole. Streamed and instanced, into the window and multisampled.
class GlPanelOverTheWorld : public GlBuiltScene, public ::testing::WithParamInterface<std::tuple<bool, bool>> {
protected:
  // Into the window, and into a multisampled frame buffer of the view's size.
  void SetUp() override {
    GlBuiltScene::SetUp();
    if (!renderer_) return;
    renderer_->limitSamples(std::get<1>(GetParam()) ? 4 : 1);
  }
  void TearDown() override {
    if (renderer_) renderer_->limitSamples(64);
  }
};

TEST_P(GlPanelOverTheWorld, TheWorldIsDrawnAroundItAndTheSameOutsideIt) {
  renderer_->setStreamWorld(std::get<0>(GetParam()));
  cam->transform().setPosition(vec3(0, 0, -14));
  cube("Under", vec3(0, 0, 0)).mesh = "cube 1 1 1";
  cube("AcrossTheTop", vec3(0, 3.2f, 0));
  cube("AcrossTheLeft", vec3(-3.2f, 0, 0));
  cube("Beside", vec3(4.5f, -6, 0));
  GameObject& panel = e.scene.createObject("Panel");
  auto& rt = panel.addComponent<RectTransform>();
  const vec2 centre(540, 960), size(700, 800);
  rt.anchoredPosition = centre - vec2(540, 960);
  rt.size = size;
  Image& img = panel.addComponent<Image>();
  img.sprite = "panel";
  img.color = vec4(0.2f, 0.3f, 0.8f, 1.f);
  e.frame(1.0 / 60);

  const Screenshot around = draw(e);
  const int occluded = renderer_->stats().occluded;
  img.color.a = 0.99f;
  const Screenshot whole = draw(e);
  EXPECT_EQ(occluded, renderer_->stats().occluded + 1) << "the cube under the panel was drawn";
  EXPECT_LT(distance(around.atCanvas(centre.x, centre.y), img.color), 0.01f) << "the panel does not show";
  EXPECT_GT(at(around, vec3(4.5f, -6, -1)).r, 0.3f) << "the cube beside the panel is gone";

  ASSERT_EQ(around.rgba.size(), whole.rgba.size());
  const vec2 lo = centre - size * 0.5f - 4.f, hi = centre + size * 0.5f + 4.f;  // its smoothed edge
  size_t outside = 0, differing = 0;
  for (int y = 0; y < around.height; ++y)
    for (int x = 0; x < around.width; ++x) {
      const vec2 c = (vec2(x, y) + 0.5f) / vec2(around.width, around.height) * kCanvasSize;
      if (c.x > lo.x && c.x < hi.x && c.y > lo.y && c.y < hi.y) continue;
      ++outside;
      const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(around.width) + static_cast<size_t>(x)) * 4;
      if (!std::equal(&around.rgba[i], &around.rgba[i + 4], &whole.rgba[i])) ++differing;
    }
  EXPECT_GT(outside, around.rgba.size() / 8);
  EXPECT_EQ(differing, 0u) << "of " << outside << " pixels outside the panel";
}

INSTANTIATE_TEST_SUITE_P(Worlds, GlPanelOverTheWorld, ::testing::Combine(::testing::Bool(), ::testing::Bool()),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param) ? "Streamed" : "Instanced") +
                                  (std::get<1>(info.param) ? "Multisampled" : "IntoTheWindow");
                         });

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
