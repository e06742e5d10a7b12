#include "game/content/egg_skins.hpp"

#include <iterator>

#include "platform/render/pattern_library.hpp"

namespace egg {

void registerEggSkins() {
  using K = PatternKind;
  // Grounds keep each character's colour as players knew it; the motif tells apart eggs that
  // are near in colour (the cream, yellow and clown eggs; the blue, swim and robot eggs).
  const Pattern skins[] = {
      {K::Speckles, {0.98f, 0.96f, 0.90f}, {0.55f, 0.40f, 0.28f}, 12, 8, 0.55f},  // 01 the plain egg
      {K::Spots, {0.55f, 0.90f, 0.45f}, {0.22f, 0.55f, 0.24f}, 6, 4, 0.5f},       // 02 alien
      {K::Diagonal, {0.95f, 0.80f, 0.30f}, {0.90f, 0.45f, 0.10f}, 4, 4, 0.4f},    // 03
      {K::Stars, {0.62f, 0.38f, 0.82f}, {1.00f, 0.88f, 0.30f}, 6, 4, 0.8f},       // 04 crazy
      {K::Checks, {0.72f, 0.76f, 0.82f}, {0.45f, 0.50f, 0.58f}, 8, 6, 1.f},       // 05 robot
      {K::Flames, {0.80f, 0.14f, 0.14f}, {1.00f, 0.66f, 0.10f}, 5, 1, 0.55f},     // 06 devil
      {K::Waves, {0.36f, 0.64f, 0.95f}, {0.90f, 0.95f, 1.00f}, 3, 5, 0.3f},       // 07
      {K::Diamonds, {0.26f, 0.26f, 0.32f}, {0.30f, 0.78f, 0.72f}, 6, 4, 0.8f},    // 08
      {K::Hearts, {0.98f, 0.62f, 0.76f}, {0.88f, 0.16f, 0.38f}, 6, 4, 0.7f},      // 09
      {K::Zigzag, {0.92f, 0.56f, 0.20f}, {0.70f, 0.10f, 0.10f}, 8, 5, 0.5f},      // 10 mariachi
      {K::Bars, {0.18f, 0.18f, 0.55f}, {0.95f, 0.76f, 0.22f}, 10, 1, 0.22f},      // 11 swag
      {K::Spots, {0.98f, 0.96f, 0.55f}, {0.90f, 0.18f, 0.18f}, 4, 3, 0.7f},       // 12 clown
      {K::Stripes, {0.30f, 0.82f, 0.84f}, {0.97f, 0.97f, 0.97f}, 1, 6, 0.4f},     // 13 swim
  };
  auto& lib = PatternLibrary::instance();
  // The accessories' main parts take their colour from a picture too: the shop tints a worn
  // accessory's own material white or black, and white must leave its colour.
  lib.add("antenna", {K::Stripes, {0.30f, 0.90f, 0.30f}, {0.62f, 1.00f, 0.55f}, 1, 4, 0.35f});
  lib.add("crazyBrim", {K::Checks, {1.00f, 0.55f, 0.10f}, {1.00f, 0.90f, 0.25f}, 12, 2, 1.f});
  lib.add("robotMetal", {K::Stripes, {0.75f, 0.78f, 0.82f}, {0.52f, 0.55f, 0.60f}, 1, 3, 0.3f});
  lib.add("devilHorn", {K::Stripes, {0.90f, 0.10f, 0.10f}, {0.55f, 0.04f, 0.06f}, 1, 3, 0.35f});
  lib.add("mariachiBrim", {K::Zigzag, {0.95f, 0.75f, 0.20f}, {0.75f, 0.12f, 0.12f}, 16, 1, 0.5f});
  lib.add("swagCap", {K::Stripes, {0.08f, 0.08f, 0.10f}, {0.95f, 0.75f, 0.20f}, 1, 1, 0.18f});
  lib.add("clownNose", {K::Speckles, {0.90f, 0.10f, 0.10f}, {1.00f, 0.55f, 0.55f}, 6, 4, 0.5f});
  lib.add("swimRing", {K::Bars, {0.90f, 0.12f, 0.12f}, {0.98f, 0.98f, 0.98f}, 8, 1, 0.5f});

  char name[] = "egg00";
  for (size_t i = 0; i < std::size(skins); ++i) {
    name[3] = static_cast<char>('0' + (i + 1) / 10);
    name[4] = static_cast<char>('0' + (i + 1) % 10);
    lib.add(name, skins[i]);
  }
}

}  // namespace egg
