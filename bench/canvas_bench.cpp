// The cost of a window frame's canvas, drawn offscreen until the driver has finished it: a
// canvas of its own (buttons, pictures and labels, one button held) over no 3D scene, and the
// game's main menu over its tower; and the menu's draw list alone, without GL. The drawn frames
// count the CPU time of the whole process, the driver's rasterizer threads with it.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "app/headless_runner.hpp"
#include "platform/app/window.hpp"
#include "platform/core/game_object.hpp"
#include "platform/core/log.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/platform_components.hpp"
#include "platform/gl/gl_renderer.hpp"
#include "platform/ui/sprite_registry.hpp"
#include "platform/ui/ui_draw_list.hpp"
#include "platform/ui/ui_widgets.hpp"
#include "tests/support/temp_folder.hpp"

namespace {

struct Offscreen {
  std::unique_ptr<egg::Window> window;
  std::unique_ptr<egg::GlRenderer> renderer;

  bool open(benchmark::State& state, int width, int height) {
    std::string error;
    egg::WindowConfig config;
    config.offscreen = true;
    config.width = width;
    config.height = height;
    window = egg::Window::open(config, &error);
    if (window) renderer = egg::GlRenderer::create(&error);
    if (!renderer) state.SkipWithError(("no offscreen GL: " + error).c_str());
    return renderer != nullptr;
  }
  void frame(egg::Engine& e) {
    renderer->draw(e.scene, e.input, window->drawableWidth(), window->drawableHeight());
    egg::gl.Finish();
  }
};

void BM_CanvasFrame(benchmark::State& state) {
  egg::registerPlatformComponents();
  egg::Engine e;
  const char* sprites[] = {"button", "circle", "panel", "play", "somethingElse"};
  for (int i = 0; i < 60; ++i) {
    egg::GameObject& g = e.scene.createObject("Widget" + std::to_string(i));
    auto& rt = g.addComponent<egg::RectTransform>();
    rt.anchoredPosition = egg::vec2((i % 6) * 170.f - 425.f, (i / 6) * 180.f - 810.f);
    rt.size = egg::vec2(150.f, 150.f);
    g.addComponent<egg::Image>().sprite = sprites[i % 5];
    if (i % 2) g.addComponent<egg::Button>();
    if (i % 3 == 0) g.addComponent<egg::Text>().text = "Label " + std::to_string(i);
  }
  e.input.ui.down = true;
  e.input.ui.position = egg::vec2(115.f, 150.f);
  Offscreen gl;
  if (!gl.open(state, 270, 480)) return;
  for (auto _ : state) gl.frame(e);
  state.counters["uiQuads"] = gl.renderer->stats().uiQuads;
  state.counters["uiDraws"] = gl.renderer->stats().uiDraws;
}
BENCHMARK(BM_CanvasFrame)->MeasureProcessCPUTime();

// The game one second in: its main menu.
std::unique_ptr<egg::HeadlessRun> menu(const egg::test::TempFolder& data) {
  egg::Log::instance().setEcho(false);
  egg::RunOptions o;
  o.headless = true;
  o.dataFolder = data.path();
  auto run = std::make_unique<egg::HeadlessRun>(o);
  run->runUntil(1);
  return run;
}

void BM_MenuDrawList(benchmark::State& state) {
  egg::test::TempFolder data;
  auto run = menu(data);
  egg::UiDrawList list;
  for (auto _ : state) {
    list.build(run->engine().scene, run->engine().input, egg::SpriteRegistry::instance());
    benchmark::DoNotOptimize(list.items().data());
  }
  state.counters["items"] = static_cast<double>(list.items().size());
}
BENCHMARK(BM_MenuDrawList);

void BM_MenuFrame(benchmark::State& state) {
  egg::test::TempFolder data;
  auto run = menu(data);
  Offscreen gl;
  if (!gl.open(state, 270, 480)) return;
  for (auto _ : state) gl.frame(run->engine());
  state.counters["uiQuads"] = gl.renderer->stats().uiQuads;
  state.counters["uiDraws"] = gl.renderer->stats().uiDraws;
}
BENCHMARK(BM_MenuFrame)->MeasureProcessCPUTime();

}  // namespace
