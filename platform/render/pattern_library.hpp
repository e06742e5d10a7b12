#pragma once
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.hpp"

namespace egg {

// The motifs a pattern repeats over its picture.
enum class PatternKind : uint8_t {
  Speckles,  // small scattered flecks
  Spots,     // round dots on a staggered grid
  Stripes,   // horizontal bands
  Bars,      // upright bands
  Diagonal,  // slanted bands
  Zigzag,    // a zigzag band per row
  Checks,    // a chequerboard
  Stars,     // five-pointed stars on a staggered grid
  Hearts,    // hearts on a staggered grid
  Diamonds,  // a harlequin lattice
  Waves,     // wavy bands
  Flames     // tongues of flame rising from the bottom
};

// A two-colour picture that wraps seamlessly: `across` motifs around (u) and `up` motifs from
// bottom to top (v), both whole numbers so the seams never show.
struct Pattern {
  PatternKind kind = PatternKind::Spots;
  vec3 ground{1.f};  // the colour between the motifs
  vec3 ink{0.f};     // the motifs' colour
  int across = 8;
  int up = 6;
  float size = 0.5f;  // how much of its cell a motif fills, 0..1
};

// RGBA, one byte a channel, `size` x `size` texels, row 0 at v = 0; every texel opaque.
std::vector<uint8_t> paintPattern(const Pattern& pattern, int size);
// How much of the ink covers the point (u, v) of the picture, 0..1, before any smoothing.
float patternInk(const Pattern& pattern, float u, float v);

// Named patterns a material may wear as its texture: the game adds its own at start, the drawing
// code paints one the first time a material names it. The game may register again from a worker
// while the window draws, hence the lock and the copies.
class PatternLibrary {
public:
  static PatternLibrary& instance();

  // A name given again replaces its pattern.
  void add(std::string_view name, const Pattern& pattern);
  std::optional<Pattern> find(std::string_view name) const;
  std::vector<std::string> names() const;

private:
  struct Entry {
    std::string name;
    Pattern pattern;
  };
  mutable std::mutex mutex_;
  std::vector<Entry> entries_;
};

}  // namespace egg
