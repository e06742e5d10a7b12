/*
 * Times four pieces of rendering work on the CPU, with no window opened: the visibility pass, a
 * particle step, mesh building and pattern painting. Each benchmark sets up its own input before
 * its loop, so only the repeated call is measured. The argument given at registration picks the
 * load or the variant.
 */
#include <benchmark/benchmark.h>

#include <string>

#include "platform/engine/engine.hpp"
#include "platform/engine/platform_components.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/mesh_builder.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "platform/render/particle_system.hpp"
#include "platform/render/pattern_library.hpp"
#include "platform/render/render_world.hpp"

namespace {

// The visibility pass over a tower's worth of pieces (arcs and cores), half of them out of view.
void BM_VisibilityPass(benchmark::State& state) {
  egg::registerPlatformComponents();
  egg::Engine e;
  egg::RenderWorld world(e.scene);
  auto& cam = e.scene.createObject("Camera");
  cam.transform().setPosition(egg::vec3(0, 5, -15));
  cam.addComponent<egg::Camera>();
  const int n = static_cast<int>(state.range(0));
  for (int i = 0; i < n; ++i) {
    auto& g = e.scene.createObject("Piece" + std::to_string(i));
    // Odd pieces stand at z 0, in front of the camera at z -15, and even ones at -40, behind it.
    // Heights repeat every 24 pieces, from -25 to 90, so piece 24 shares the place of piece 0 and
    // differs in its turn.
    g.transform().setPosition(egg::vec3(0, (i % 24) * 5.f - 25.f, i % 2 ? 0.f : -40.f));
    g.transform().setRotation(egg::angleAxis(static_cast<float>(i * 37), egg::kUp));
    g.addComponent<egg::MeshRenderer>().mesh = i % 3 ? "arc 2.5 5.5 40 0.3" : "cylinder 2.5 5";
  }
  for (auto _ : state) world.afterLateFrame();
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_VisibilityPass)->Arg(100)->Arg(1000);

// One frame of a coin burst and a running dust trail.
void BM_ParticleStep(benchmark::State& state) {
  egg::registerPlatformComponents();
  egg::Engine e;
  auto& g = e.scene.createObject("Dust");
  // The object stays inactive while the system is set up, so it is switched on with its final
  // settings.
  g.setActive(false);
  auto& ps = g.addComponent<egg::ParticleSystem>();
  ps.maxParticles = static_cast<int>(state.range(0));
  // With a lifetime of one second, a rate equal to maxParticles settles near the full count: 100 a
  // second gives about 100 alive.
  ps.emissionRate = static_cast<float>(state.range(0));
  ps.startLifetime = 1;
  ps.gravityModifier = 0.5f;
  g.setActive(true);
  // The 120 steps make two seconds, twice the lifetime, so the first particles have already
  // expired when timing starts.
  for (int i = 0; i < 120; ++i) ps.simulate(1.f / 60);  // reach a steady count
  for (auto _ : state) ps.simulate(1.f / 60);
  // Uses the count after the last step for all iterations, which holds only because the count is
  // steady by then.
  state.SetItemsProcessed(state.iterations() * ps.particleCount());
}
BENCHMARK(BM_ParticleStep)->Arg(100)->Arg(1000);

void BM_BuildMesh(benchmark::State& state) {
  const char* texts[] = {"cube", "sphere", "egg", "arc 2.5 5.5 40 0.3", "coin"};
  // Parsed once before the loop, so the timing covers building alone.
  const auto meshSpec = *egg::parseMeshSpec(texts[state.range(0)]);
  for (auto _ : state) benchmark::DoNotOptimize(egg::buildMesh(meshSpec));
  state.SetLabel(texts[state.range(0)]);
}
// Both ends are included and the argument indexes texts unchecked, so the upper bound must stay
// one below the number of entries.
BENCHMARK(BM_BuildMesh)->DenseRange(0, 4);

// Painting one skin, as the window does the first time a material names it (128 texels a side).
void BM_PaintPattern(benchmark::State& state) {
  const egg::Pattern p{static_cast<egg::PatternKind>(state.range(0)), egg::vec3(0.9f), egg::vec3(0.2f), 6, 4, 0.7f};
  for (auto _ : state) benchmark::DoNotOptimize(egg::paintPattern(p, 128));
}
BENCHMARK(BM_PaintPattern)
    ->Arg(static_cast<int>(egg::PatternKind::Spots))
    ->Arg(static_cast<int>(egg::PatternKind::Stars))
    ->Arg(static_cast<int>(egg::PatternKind::Flames))
    ->ArgName("kind")
    ->Unit(benchmark::kMillisecond);

}  // namespace
