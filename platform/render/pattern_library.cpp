/*
 * Paints repeating two-colour patterns into square RGBA pixel buffers and keeps named pattern
 * settings. patternInk() decides for one point whether it is ink or ground, working in cells: u
 * and v are scaled by the pattern's counts, and the fraction within a cell is tested against the
 * motif. paintPattern() averages several such answers per texel and mixes the two colours by the
 * result. The library is a separate, mutex-guarded list that stores patterns without painting
 * them.
 */
#include "platform/render/pattern_library.hpp"

#include <algorithm>
#include <cmath>

namespace egg {

namespace {

constexpr float kPi = 3.14159265f;

// Floor, unlike truncation, keeps the result from going negative: -0.25 gives 0.75.
float fract(float x) { return x - std::floor(x); }

// Inside a five-pointed star of outer radius r, point up, centred on the origin.
bool inStar(float x, float y, float r) {
  const float a = std::atan2(x, y);  // 0 straight up
  const float sector = 2.f * kPi / 5.f;
  const float t = std::abs(fract(a / sector + 0.5f) - 0.5f) * 2.f;  // 0 at a point, 1 between two
  const float inner = 0.42f;
  // The edge between a point and the notch beside it is a straight line: reach along it.
  const float reach = r / (1.f + t * (1.f / inner - 1.f));
  // With r 0.5 the reach is 0.5 towards a point and 0.21 towards a notch.
  return std::hypot(x, y) <= reach;
}

bool inHeart(float x, float y) {
  // The classic sextic heart, point down, about 2.3 wide.
  const float q = x * x + y * y - 1.f;
  return q * q * q - x * x * y * y * y <= 0.f;
}

}  // namespace

float patternInk(const Pattern& p, float u, float v) {
  const float x = u * static_cast<float>(p.across), y = v * static_cast<float>(p.up);
  const float row = std::floor(y);
  // Every other row half a cell along, so the motifs sit like bricks; the seam around still
  // holds because the shift is the same at u = 0 and u = 1.
  const float staggered = x + (static_cast<int>(row) % 2 != 0 ? 0.5f : 0.f);
  // Offsets from the cell's middle, -0.5 to 0.5. With x 1.2, fx is -0.3 in an even row and 0.2 in
  // an odd one. Motifs that must not be staggered use fract(x) instead.
  const float fx = fract(staggered) - 0.5f, fy = fract(y) - 0.5f;
  const float half = p.size * 0.5f;
  switch (p.kind) {
    case PatternKind::Speckles: {
      // The cell number wraps at the pattern's counts, so the cell just past the right edge gets
      // the same speckle as the first one. The max avoids a division by zero.
      const auto cx = static_cast<unsigned>(static_cast<int>(std::floor(x)) % std::max(p.across, 1));
      const auto cy = static_cast<unsigned>(static_cast<int>(row) % std::max(p.up, 1));
      const unsigned h = (cx * 73856093u) ^ (cy * 19349663u) ^ 0x9e3779b9u;
      // The hash depends on the cell alone, so all samples in a cell agree on where its speckle
      // sits, at most a quarter cell off the middle on each axis.
      const float jx = static_cast<float>((h * 2654435761u) >> 24) / 255.f - 0.5f;
      const float jy = static_cast<float>((h * 40503u + 12345u) >> 8 & 0xffu) / 255.f - 0.5f;
      const float dx = fract(x) - 0.5f - jx * 0.5f, dy = fy - jy * 0.5f;
      // 0.36 is 0.6 squared: a speckle has 0.6 of the radius a spot of the same size would have.
      return dx * dx + dy * dy <= half * half * 0.36f ? 1.f : 0.f;
    }
    case PatternKind::Spots: return fx * fx + fy * fy <= half * half ? 1.f : 0.f;
    case PatternKind::Stripes: return std::abs(fy) <= half ? 1.f : 0.f;
    case PatternKind::Bars: return std::abs(fract(x) - 0.5f) <= half ? 1.f : 0.f;
    case PatternKind::Diagonal: return fract(x + y) <= p.size ? 1.f : 0.f;
    case PatternKind::Zigzag: {
      const float zig = std::abs(fract(x) - 0.5f) * 2.f;  // 0..1..0 along each cell
      // The centre line swings between +0.3 at the cell's edges and -0.3 at its middle; with size
      // 0.4 the band reaches 0.1 to either side of it.
      return std::abs(fy - (zig - 0.5f) * 0.6f) <= half * 0.5f ? 1.f : 0.f;
    }
    case PatternKind::Checks: return (static_cast<int>(std::floor(x)) + static_cast<int>(row)) % 2 == 0 ? 1.f : 0.f;
    case PatternKind::Stars: return inStar(fx, fy, half) ? 1.f : 0.f;
    // The half test comes first because the scaling divides by it.
    case PatternKind::Hearts: return half > 0.f && inHeart(fx / half * 1.15f, fy / half * 1.15f + 0.15f) ? 1.f : 0.f;
    case PatternKind::Diamonds: return std::abs(fract(x) - 0.5f) + std::abs(fy) <= half ? 1.f : 0.f;
    // One whole sine period per cell, so neighbouring cells join without a step.
    case PatternKind::Waves: return fract(y + 0.18f * std::sin(2.f * kPi * x)) <= p.size ? 1.f : 0.f;
    case PatternKind::Flames: {
      const float tongue = std::pow(1.f - std::abs(fract(x) - 0.5f) * 2.f, 2.f);
      const float small = std::pow(1.f - std::abs(fract(x + 0.5f) - 0.5f) * 2.f, 2.f);
      // Compares v, not y, so there is one row of flames rising from v = 0 whatever p.up is. With
      // size 0.5 the main tongues reach 0.5 at mid-cell and the lesser ones 0.37 at the cell
      // edges.
      return v <= p.size * (0.35f + 0.65f * std::max(tongue, 0.6f * small)) ? 1.f : 0.f;
    }
  }
  return 0.f;
}

std::vector<uint8_t> paintPattern(const Pattern& p, int size) {
  size = std::max(size, 1);
  // Filling with 255 makes alpha opaque; the loop below writes only the three colour bytes.
  std::vector<uint8_t> px(static_cast<size_t>(size) * static_cast<size_t>(size) * 4u, 255);
  constexpr int kSub = 2;  // samples a side per texel: soft edges without a blur pass
  const float step = 1.f / static_cast<float>(size * kSub);
  for (int ty = 0; ty < size; ++ty)
    for (int tx = 0; tx < size; ++tx) {
      float ink = 0.f;
      for (int sy = 0; sy < kSub; ++sy)
        for (int sx = 0; sx < kSub; ++sx)
          ink += patternInk(p, (static_cast<float>(tx * kSub + sx) + 0.5f) * step,
                            (static_cast<float>(ty * kSub + sy) + 0.5f) * step);
      ink /= static_cast<float>(kSub * kSub);
      // Clamped so that colours outside 0 to 1 cannot overflow the byte conversion.
      const vec3 c = glm::clamp(p.ground + (p.ink - p.ground) * ink, vec3(0.f), vec3(1.f));
      uint8_t* out = &px[(static_cast<size_t>(ty) * static_cast<size_t>(size) + static_cast<size_t>(tx)) * 4u];
      for (int k = 0; k < 3; ++k) out[k] = static_cast<uint8_t>(std::lround(c[k] * 255.f));
    }
  return px;
}

PatternLibrary& PatternLibrary::instance() {
  static PatternLibrary lib;
  return lib;
}

void PatternLibrary::add(std::string_view name, const Pattern& pattern) {
  std::lock_guard lock(mutex_);
  for (Entry& e : entries_)
    if (e.name == name) {
      // Replaced in place, so names stay unique and keep the order in which they were first added.
      e.pattern = pattern;
      return;
    }
  entries_.push_back({std::string(name), pattern});
}

std::optional<Pattern> PatternLibrary::find(std::string_view name) const {
  std::lock_guard lock(mutex_);
  // Returns a copy, which stays valid when a later add() changes or moves the entries.
  for (const Entry& e : entries_)
    if (e.name == name) return e.pattern;
  return std::nullopt;
}

std::vector<std::string> PatternLibrary::names() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  out.reserve(entries_.size());
  for (const Entry& e : entries_) out.push_back(e.name);
  return out;
}

}  // namespace egg
