/*
 * Sorts quads into runs that share a program, to save draw calls without changing the blended
 * picture. add() picks a run for the quad and stages its floats in arrival order; finish() then
 * copies them out grouped by run. clear() starts a new batch.
 */
#include "platform/gl/ui_batches.hpp"

#include <algorithm>
#include <cstring>

namespace egg {

namespace {
// Touching counts: a pixel on a shared edge must not be blended out of order.
bool touches(const vec2& amin, const vec2& amax, const vec2& bmin, const vec2& bmax) {
  return amin.x <= bmax.x && bmin.x <= amax.x && amin.y <= bmax.y && bmin.y <= amax.y;
}
}  // namespace

void UiBatches::clear() {
  open_.clear();
  runs_.clear();
  quadRun_.clear();
  staged_.clear();
}

float* UiBatches::add(uint8_t program, const vec2& min, const vec2& max) {
  size_t joined = open_.size();
  // Searches from the newest run back. Text A, box B, then text C clear of B: C passes B and joins
  // A, giving two runs; were C touching B, it would open a third.
  for (size_t r = open_.size(); r-- > 0;) {
    if (open_[r].program == program) {
      joined = r;
      break;
    }
    if (touches(open_[r].min, open_[r].max, min, max)) break;
  }
  if (joined == open_.size()) {
    open_.push_back({program, min, max, 0});
  } else {
    Open& o = open_[joined];
    o.min = vec2(std::min(o.min.x, min.x), std::min(o.min.y, min.y));
    o.max = vec2(std::max(o.max.x, max.x), std::max(o.max.y, max.y));
  }
  ++open_[joined].quads;
  quadRun_.push_back(static_cast<uint32_t>(joined));
  staged_.resize(staged_.size() + kFloatsPerQuad);
  return staged_.data() + staged_.size() - kFloatsPerQuad;
}

void UiBatches::finish(std::vector<float>& vertices) {
  runs_.clear();
  next_.clear();
  // Counted in quads: runs of 2 and 1 quads start at vertices 0 and 12.
  int first = 0;
  for (const Open& o : open_) {
    runs_.push_back({o.program, first * 6, o.quads * 6});
    next_.push_back(first);
    first += o.quads;
  }
  vertices.resize(staged_.size());
  for (size_t q = 0; q < quadRun_.size(); ++q) {
    const int at = next_[quadRun_[q]]++;
    std::memcpy(vertices.data() + static_cast<size_t>(at) * kFloatsPerQuad, staged_.data() + q * kFloatsPerQuad,
                kFloatsPerQuad * sizeof(float));
  }
}

}  // namespace egg
