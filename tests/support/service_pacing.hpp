#pragma once
#include <chrono>
#include <thread>

#include "tests/support/game_harness.hpp"

namespace egg::test {

// Frames on the run's virtual clock until `done` holds or `maxSeconds` of that clock pass. The
// test server answers in real time, so each frame also lets a millisecond of real time go by.
template <class Done>
bool advanceUntil(GameHarness& h, double maxSeconds, Done done) {
  // The clock sums frame times, whose rounding can leave it a hair short of `end` after exactly
  // maxSeconds of frames: that hair is not worth another frame.
  const double end = h.run->clock() + maxSeconds - 1e-6;
  while (!done()) {
    if (h.run->clock() >= end) return false;
    h.run->frame();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace egg::test
