/*
 * Runs the game headless against a temporary data folder; start() must come before any call that
 * uses the run.
 */
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/headless_runner.hpp"
#include "platform/engine/engine.hpp"
#include "tests/support/temp_folder.hpp"

namespace egg::test {

// The real game scene on the headless runner, in-process.
struct GameHarness {
  // Declared before run, so it is destroyed after it and the folder outlives the run.
  TempFolder data;
  RunOptions options;
  std::unique_ptr<HeadlessRun> run;

  explicit GameHarness(double dt = 1.0 / 60.0, unsigned long long seed = 1) {
    options.headless = true;
    options.dt = dt;
    options.seed = seed;
    options.dataFolder = data.path();
  }
  GameHarness& start() {
    // Changes to options must be made before this call.
    run = std::make_unique<HeadlessRun>(options);
    return *this;
  }
  Engine& engine() { return run->engine(); }
  Scene& scene() { return run->engine().scene; }
  void advance(double seconds) { ASSERT_TRUE(run->runUntil(run->clock() + seconds)) << run->error(); }
  void frames(int n) {
    for (int i = 0; i < n; ++i) run->frame();
  }
  template <class T>
  T& one() {
    auto all = scene().findAll<T>();
    EXPECT_EQ(all.size(), 1u);
    // The size check above does not stop the test; with no match, at() throws.
    return *all.at(0);
  }
};

}  // namespace egg::test
