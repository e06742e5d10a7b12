// A played frame as the window draws it, on an offscreen GL context of the window's size: the
// game's frame, then the renderer's. "allocs" counts the heap allocations of the drawing alone,
// the driver's included.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "app/headless_runner.hpp"
#include "game/flow/level_manager.hpp"
#include "platform/app/window.hpp"
#include "platform/core/log.hpp"
#include "platform/gl/gl_renderer.hpp"
#include "platform/gl/shader.hpp"
#include "tests/support/heap_counter.hpp"
#include "tests/support/temp_folder.hpp"

namespace {

// The game's portrait view on an offscreen context, for the game's frame and the floor's alike.
std::unique_ptr<egg::Window> openOffscreenView(std::string* error) {
  egg::WindowConfig config;
  config.offscreen = true;
  config.width = 540;
  config.height = 960;
  return egg::Window::open(config, error);
}

void BM_DrawnFrame(benchmark::State& state) {
  egg::Log::instance().setEcho(false);
  std::string error;
  std::unique_ptr<egg::Window> window = openOffscreenView(&error);
  std::unique_ptr<egg::GlRenderer> renderer = window ? egg::GlRenderer::create(&error) : nullptr;
  if (!renderer) {
    state.SkipWithError(("no offscreen GL context: " + error).c_str());
    return;
  }
  if (renderer->softwareRasterizer()) renderer->limitSamples(1);
  // On the software path: the world streamed (1) or one instanced draw per mesh (0).
  renderer->setStreamWorld(renderer->softwarePath() && state.range(0) != 0);
  egg::test::TempFolder data;
  egg::RunOptions o;
  o.headless = true;
  o.bot = true;
  o.dataFolder = data.path();
  auto run = std::make_unique<egg::HeadlessRun>(o);
  run->frame();
  auto* manager = run->engine().scene.find<egg::LevelManager>();
  manager->GameReady();
  manager->GameStart();
  renderer->setQuality(&run->engine().quality);
  for (int i = 0; i < 120; ++i) {  // programs compiled, meshes and textures made
    run->frame();
    renderer->draw(run->engine().scene, run->engine().input, window->drawableWidth(), window->drawableHeight());
    window->swap();
  }
  const bool trace = std::getenv("EGGSPIRE_TRACE_ALLOCATIONS") != nullptr;
  uint64_t allocations = 0;
  for (auto _ : state) {
    run->frame();
    if (trace) egg::test::traceHeapAllocations(STDERR_FILENO);
    const uint64_t before = egg::test::heapAllocations();
    renderer->draw(run->engine().scene, run->engine().input, window->drawableWidth(), window->drawableHeight());
    window->swap();
    allocations += egg::test::heapAllocations() - before;
    if (trace) egg::test::traceHeapAllocations(-1);
    if (!manager->gamePlaying) {
      state.PauseTiming();
      manager->GameStart();  // the egg is gone, the tower goes on: drawing is what counts here
      state.ResumeTiming();
    }
  }
  const auto& stats = renderer->stats();
  state.counters["meshes"] = stats.meshes;
  state.counters["draws"] = stats.draws;
  state.counters["triangles"] = stats.triangles;
  if (egg::test::countingHeapAllocations())
    state.counters["allocs"] = benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_DrawnFrame)->ArgName("stream")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// The floor under BM_DrawnFrame: one triangle on the same kind of context, as the floor program
// draws it in a window, so the game's drawing compares with what the stack costs at the least.
void BM_FloorFrame(benchmark::State& state) {
  egg::Log::instance().setEcho(false);
  std::string error;
  std::unique_ptr<egg::Window> window = openOffscreenView(&error);
  egg::ShaderProgram program;
  if (!window || !program.build("floor",
                                "void main() {\n"
                                "  vec2 p = vec2(float(gl_VertexID == 1), float(gl_VertexID == 2));\n"
                                "  gl_Position = vec4(p - 0.5, 0.0, 1.0);\n"
                                "}\n",
                                "out vec4 color;\nvoid main() { color = vec4(1.0, 0.8, 0.2, 1.0); }\n", &error)) {
    state.SkipWithError(("no offscreen GL context: " + error).c_str());
    return;
  }
  GLuint vao = 0;
  egg::gl.GenVertexArrays(1, &vao);
  egg::gl.BindVertexArray(vao);
  auto frame = [&] {
    egg::gl.Viewport(0, 0, window->drawableWidth(), window->drawableHeight());
    egg::gl.ClearColor(0.1f, 0.1f, 0.2f, 1.f);
    egg::gl.Clear(GL_COLOR_BUFFER_BIT);
    program.use();
    egg::gl.DrawArrays(GL_TRIANGLES, 0, 3);
    window->swap();
  };
  for (int i = 0; i < 10; ++i) frame();
  const bool trace = std::getenv("EGGSPIRE_TRACE_ALLOCATIONS") != nullptr;
  uint64_t allocations = 0;
  for (auto _ : state) {
    if (trace) egg::test::traceHeapAllocations(STDERR_FILENO);
    const uint64_t before = egg::test::heapAllocations();
    frame();
    allocations += egg::test::heapAllocations() - before;
    if (trace) egg::test::traceHeapAllocations(-1);
  }
  egg::gl.DeleteVertexArrays(1, &vao);
  if (egg::test::countingHeapAllocations())
    state.counters["allocs"] = benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FloorFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
