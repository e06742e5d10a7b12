#pragma once
// Keys that tell, without a world matrix, whether a transform chain changed since a record was
// last brought up to date.
#include <cstdint>

#include "platform/core/transform.hpp"

namespace egg::physics_detail {

inline constexpr uint64_t kKeySeed = 1469598103934665603ull;
// Folds one transform, by identity and a version of it, into a key (FNV-1a style).
inline uint64_t mixKey(uint64_t h, const Transform* t, uint32_t version) {
  h = (h ^ version) * 1099511628211ull;
  return (h ^ reinterpret_cast<uintptr_t>(t)) * 1099511628211ull;
}

// Changes whenever the object or any parent is touched or reparented.
inline uint64_t poseKeyOf(const Transform& t) {
  uint64_t h = kKeySeed;
  for (const Transform* p = &t; p; p = p->parent()) h = mixKey(h, p, p->version());
  return h;
}

// Changes whenever a transform between the collider and its top-level object (the collider's own
// included, the top excluded) is touched; for a ball centred on its object, not when that object
// only turns.
inline uint64_t relKeyOf(const Transform& t, const Transform& top, bool ball) {
  uint64_t h = kKeySeed;
  if (ball && &t != &top) h = mixKey(h, &t, t.placeVersion());
  for (const Transform* p = ball ? t.parent() : &t; p && p != &top; p = p->parent()) h = mixKey(h, p, p->version());
  return h;
}

// Marks what relKeyOf reads, so that its top's watchedVersion(kind) tells when the key may have changed.
inline void watchChain(const Transform& t, const Transform& top, unsigned kind) {
  for (const Transform* p = &t; p && p != &top; p = p->parent()) p->watch(kind);
}

}  // namespace egg::physics_detail
