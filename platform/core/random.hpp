#pragma once
#include <cstdint>

#include "platform/core/math.hpp"

namespace egg {

// The game's only source of chance: seedable, so a headless run with a seed repeats exactly.
class Random {
public:
  explicit Random(uint64_t seed = 1) { reseed(seed); }
  void reseed(uint64_t seed);
  uint64_t seed() const { return seed_; }

  uint32_t next();
  int range(int lo, int hiExclusive);  // lo when the range is empty
  float range(float lo, float hi);     // both ends included
  float value();                       // 0..1 inclusive
  vec2 insideUnitCircle();

private:
  uint64_t seed_ = 1;
  uint64_t s_[2] = {0, 0};
};

}  // namespace egg
