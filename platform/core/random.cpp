/*
 * Produces repeatable random numbers from a seed: splitmix spreads it over two state words, next
 * advances them, and the other draws are built on next. Adding, removing or reordering draws
 * therefore changes the later results for the same seed.
 */
#include "platform/core/random.hpp"

#include <cmath>

namespace egg {

namespace {
uint64_t splitmix(uint64_t& x) {
  uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}
}  // namespace

void Random::reseed(uint64_t seed) {
  seed_ = seed;
  uint64_t x = seed;
  s_[0] = splitmix(x);
  s_[1] = splitmix(x);
}

uint32_t Random::next() {  // xorshift128+
  uint64_t a = s_[0];
  const uint64_t b = s_[1];
  s_[0] = b;
  a ^= a << 23;
  s_[1] = a ^ b ^ (a >> 17) ^ (b >> 26);
  return static_cast<uint32_t>((s_[1] + b) >> 32);
}

int Random::range(int lo, int hiExclusive) {
  if (hiExclusive <= lo) return lo;
  uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(hiExclusive) - lo);
  // Scales the 32-bit draw to the span and keeps the high part: a draw of 2^31 with span 10 gives
  // lo + 5.
  return static_cast<int>(lo + static_cast<int64_t>((static_cast<uint64_t>(next()) * span) >> 32));
}

float Random::value() { return static_cast<float>(next() / 4294967295.0); }

float Random::range(float lo, float hi) { return lo + (hi - lo) * value(); }

vec2 Random::insideUnitCircle() {
  // The square root spreads points evenly by area; without it they would crowd the centre.
  float r = std::sqrt(value());
  float a = value() * 6.28318530718f;
  vec2 p{r * std::cos(a), r * std::sin(a)};
  return glm::length(p) > 1.f ? glm::normalize(p) : p;
}

}  // namespace egg
