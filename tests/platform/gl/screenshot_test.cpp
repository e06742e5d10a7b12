// The real game in a real window under a virtual X server: its screenshots show the egg, the
// tower and the play button where a headless run of the same script projects them.
#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/core/game_object.hpp"
#include "platform/gl/screenshot.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "platform/render/render_world.hpp"
#include "platform/ui/ui_layout.hpp"
#include "platform/ui/ui_widgets.hpp"
#include "tests/support/game_harness.hpp"

namespace egg {
namespace {

bool haveXvfb() { return std::system("command -v xvfb-run >/dev/null 2>&1") == 0; }

// Runs the windowed game (no --headless) and reads its picture back, rows bottom up.
std::optional<Screenshot> windowedShot(const test::TempFolder& dir, const std::string& name, double at,
                                       const std::string& calls) {
  const std::string png = dir.path() + "/" + name + ".png";
  const std::string cmd = "xvfb-run -a " + std::string(EGGSPIRE_BINARY) + " --screenshot " + png + " --at " +
                          std::to_string(at) + calls + " --window 540x960 --data-dir " + dir.path() + " >" +
                          dir.path() + "/" + name + ".log 2>&1";
  if (std::system(cmd.c_str()) != 0) {
    ADD_FAILURE() << cmd;
    return std::nullopt;
  }
  int w = 0, h = 0, n = 0;
  unsigned char* data = stbi_load(png.c_str(), &w, &h, &n, 4);
  if (!data) {
    ADD_FAILURE() << "cannot read " << png << ": " << stbi_failure_reason();
    return std::nullopt;
  }
  Screenshot s;
  s.width = w;
  s.height = h;
  s.rgba.resize(static_cast<size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y)
    std::copy_n(data + static_cast<size_t>(h - 1 - y) * w * 4, static_cast<size_t>(w) * 4,
                s.rgba.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(y) * w * 4));
  stbi_image_free(data);
  return s;
}

float distance(const vec4& a, const vec4& b) { return glm::length(vec3(a) - vec3(b)); }
vec3 chroma(const vec4& c) { return vec3(c) / std::max(c.r + c.g + c.b, 1e-3f); }

// Whether a pixel near the projected point (a few pixels either way: the windowed run's clock
// follows the wall, so things stand a little apart from the headless run's) has the colour.
bool colourNear(const Screenshot& pic, const vec3& ndc, const vec4& want, const vec4& bg, vec4* seen) {
  const int cx = static_cast<int>((ndc.x * 0.5f + 0.5f) * static_cast<float>(pic.width));
  const int cy = static_cast<int>((ndc.y * 0.5f + 0.5f) * static_cast<float>(pic.height));
  float best = 1e9f;
  for (int dy = -6; dy <= 6; ++dy)
    for (int dx = -6; dx <= 6; ++dx) {
      const vec4 p = pic.pixel(cx + dx, cy + dy);
      const float d = glm::length(chroma(p) - chroma(want));
      if (distance(p, bg) > 0.2f && d < best) {
        best = d;
        *seen = p;
      }
    }
  return best < 0.06f;
}

// Points of the meshes wearing `material` that the camera has well inside its view: the centre,
// or for the tower's cores the side facing the camera.
std::vector<vec3> meshPoints(Engine& e, const Camera& cam, const std::string& material) {
  std::vector<vec3> points;
  for (Renderer* r : e.render()->renderers()) {
    auto* mr = dynamic_cast<MeshRenderer*>(r);
    if (!mr || !mr->isActiveAndEnabled() || mr->drawnMaterial().name != material) continue;
    const vec3 axis = mr->transform().position();
    vec3 toEye = cam.transform().position() - axis;
    toEye.y = 0;
    const vec3 p = material == "Tower"
                       ? vec3(axis.x, axis.y - 1.25f, axis.z) + glm::normalize(toEye) * (mr->meshSpec().p[0] - 0.05f)
                       : axis;
    auto ndc = cam.worldToNdc(p);
    if (ndc && std::abs(ndc->x) < 0.7f && std::abs(ndc->y) < 0.7f) points.push_back(p);
  }
  return points;
}

TEST(XvfbWindow, RunningGameShowsEggAndTowerAndTheMenuItsPlayButton) {
  if (!haveXvfb()) GTEST_SKIP() << "xvfb-run is not installed: no virtual X server to open the window on";
  test::TempFolder dir;
  // Straight onto the game scene, as the headless reference below starts: the same clock for both.
  auto run = windowedShot(dir, "run", 3.0,
                          " --scene game --call 0.5:LevelManager.GameReady --call 0.6:LevelManager.GameStart");
  ASSERT_TRUE(run.has_value());
  ASSERT_EQ(run->width * 16, run->height * 9);

  test::GameHarness h;
  h.options.calls = {{0.5, "LevelManager", "GameReady"}, {0.6, "LevelManager", "GameStart"}};
  h.start();
  h.advance(3.0);
  Camera* cam = h.engine().render()->activeCamera();
  ASSERT_NE(cam, nullptr);
  const vec4 bg = cam->backgroundColor;

  GameObject* egg = h.scene().findByPath("Egg/characterModel");
  ASSERT_NE(egg, nullptr);
  auto* eggMesh = egg->getComponent<MeshRenderer>();
  ASSERT_NE(eggMesh, nullptr);
  auto eggNdc = cam->worldToNdc(eggMesh->worldBounds().centre());
  ASSERT_TRUE(eggNdc.has_value()) << "the egg is behind the camera";
  vec4 seen(0.f);
  EXPECT_TRUE(colourNear(*run, *eggNdc, eggMesh->drawnMaterial().color(), bg, &seen))
      << "no egg colour near the egg; nearest " << seen.r << "," << seen.g << "," << seen.b;

  // A platform may stand in front of one core: one of the cores in view must show.
  const auto towers = meshPoints(h.engine(), *cam, "Tower");
  ASSERT_FALSE(towers.empty()) << "no tower piece in view";
  const auto towerMat = h.engine().render()->materials().find("Tower");
  ASSERT_NE(towerMat, nullptr);
  bool towerShown = false;
  for (const vec3& p : towers)
    towerShown = towerShown || colourNear(*run, *cam->worldToNdc(p), towerMat->color(), bg, &seen);
  EXPECT_TRUE(towerShown) << "no tower colour at the tower; nearest " << seen.r << "," << seen.g << "," << seen.b;

  auto menu = windowedShot(dir, "menu", 1.0, " --scene game");
  ASSERT_TRUE(menu.has_value());
  test::GameHarness m;
  m.start();
  m.advance(1.0);
  GameObject* button = m.scene().findByPath("Canvas/PlayButton");
  ASSERT_NE(button, nullptr);
  const UiRect rect = uiRect(*button);
  const vec4 b = menu->atCanvas(rect.centre.x, rect.centre.y);
  const vec4 want = button->getComponent<Image>()->color;
  EXPECT_LT(distance(b, want), 0.08f) << "play button pixel " << b.r << "," << b.g << "," << b.b;
  EXPECT_GT(distance(b, m.engine().render()->activeCamera()->backgroundColor), 0.2f);
}

}  // namespace
}  // namespace egg
