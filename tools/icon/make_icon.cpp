// Draws the game's icon: the egg of the game scene, alone, by the game's own renderer on the
// offscreen driver, cut to a rounded square. Run by the build for each icon size.
// Usage: eggspire_icon --size N --out FILE.png [--assets DIR]
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include "app/headless_runner.hpp"
#include "platform/app/window.hpp"
#include "platform/core/game_object.hpp"
#include "platform/data/asset_folder.hpp"
#include "platform/gl/gl_renderer.hpp"
#include "platform/render/camera.hpp"

namespace egg {
namespace {

constexpr int kSupersample = 2;  // drawn at twice the size and averaged down: smooth edges

// Only the egg stays: every other object of the scene, and the egg's own effects, go dark.
void isolateEgg(Scene& scene) {
  GameObject* egg = scene.findByPath("Egg");
  if (!egg) throw std::runtime_error("the game scene has no object 'Egg'");
  for (const auto& object : scene.objects())
    if (object->alive() && object->transform().parent() == nullptr && object.get() != egg) object->setActive(false);
  for (Transform* child : egg->transform().children())
    child->gameObject().setActive(child->gameObject().name() == "characterModel");
}

void addIconCamera(Scene& scene) {
  const GameObject* egg = scene.findByPath("Egg/characterModel");
  GameObject& g = scene.createObject("IconCamera");
  // In front of the egg, as the menu's camera sees it, a little above and looking down at it.
  const vec3 target = egg->transform().position() + vec3(0, 0.2f, 0);
  g.transform().setPosition(target + vec3(0, 0.9f, 3.2f));
  g.transform().setRotation(fromEuler(vec3(16, 180, 0)));
  auto& camera = g.addComponent<Camera>();
  camera.backgroundColor = vec4(0.33f, 0.62f, 0.9f, 1.f);
  camera.depth = 1000;  // over the scene's own cameras
  g.setActive(true);
}

// The square at the middle of the portrait view, averaged down, with the corners cut round.
Screenshot squareIcon(const Screenshot& view, int size) {
  const int big = size * kSupersample;
  const int x0 = (view.width - big) / 2, y0 = (view.height - big) / 2;
  Screenshot out;
  out.width = out.height = size;
  out.rgba.resize(static_cast<size_t>(size) * size * 4);
  const float radius = size * 0.2f, half = size * 0.5f - 0.5f;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      int sum[4] = {0, 0, 0, 0};
      for (int sy = 0; sy < kSupersample; ++sy)
        for (int sx = 0; sx < kSupersample; ++sx) {
          const size_t at = (static_cast<size_t>(y0 + y * kSupersample + sy) * view.width + x0 + x * kSupersample +
                             sx) *
                            4;
          for (int c = 0; c < 4; ++c) sum[c] += view.rgba[at + c];
        }
      // Signed distance to the rounded square, in pixels: its edge is one pixel of blend.
      const float qx = std::abs(x - half) - (half - radius), qy = std::abs(y - half) - (half - radius);
      const float outside = std::hypot(std::max(qx, 0.f), std::max(qy, 0.f)) + std::min(std::max(qx, qy), 0.f) - radius;
      const float alpha = std::clamp(0.5f - outside, 0.f, 1.f);
      uint8_t* p = &out.rgba[(static_cast<size_t>(y) * size + x) * 4];
      for (int c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>(sum[c] / (kSupersample * kSupersample));
      p[3] = static_cast<uint8_t>(std::lround(alpha * 255));
    }
  return out;
}

int makeIcon(int size, const std::string& out, const std::string& assets) {
  const auto data = std::filesystem::temp_directory_path() / ("eggspire-icon-" + std::to_string(::getpid()));
  RunOptions options;
  options.headless = true;
  options.dataFolder = data.string();
  options.assetFolder = assets;
  std::string error;
  int rc = 0;
  {
    HeadlessRun run(options);
    run.frame();  // every object started, as on the menu's first frame
    isolateEgg(run.engine().scene);
    addIconCamera(run.engine().scene);
    run.frame();

    WindowConfig config;
    config.offscreen = true;
    config.width = size * kSupersample;
    config.height = (size * kSupersample * 16 + 8) / 9;  // the portrait view, its full width the square
    auto window = Window::open(config, &error);
    std::unique_ptr<GlRenderer> renderer;
    if (window) renderer = GlRenderer::create(&error);
    if (!renderer) {
      std::cerr << "eggspire_icon: " << error << '\n';
      rc = 1;
    } else {
      renderer->draw(run.engine().scene, run.engine().input, window->drawableWidth(), window->drawableHeight());
      const Screenshot view = renderer->readView();
      if (view.width < size * kSupersample || view.height < size * kSupersample) {
        std::cerr << "eggspire_icon: the view is " << view.width << "x" << view.height << ", too small\n";
        rc = 1;
      } else if (!squareIcon(view, size).writePng(out, &error)) {
        std::cerr << "eggspire_icon: " << error << '\n';
        rc = 1;
      }
    }
  }
  std::error_code ec;
  std::filesystem::remove_all(data, ec);
  return rc;
}

}  // namespace
}  // namespace egg

int main(int argc, char** argv) {
  int size = 0;
  std::string out, assets;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i];
    if (flag == "--size")
      size = std::atoi(argv[i + 1]);
    else if (flag == "--out")
      out = argv[i + 1];
    else if (flag == "--assets")
      assets = argv[i + 1];
  }
  if (size < 16 || size > 2048 || out.empty()) {
    std::cerr << "usage: eggspire_icon --size N (16 to 2048) --out FILE.png [--assets DIR]\n";
    return 2;
  }
  try {
    return egg::makeIcon(size, out, assets);
  } catch (const std::exception& e) {
    std::cerr << "eggspire_icon: " << e.what() << '\n';
    return 1;
  }
}
