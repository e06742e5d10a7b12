#pragma once
#include <cstdint>
#include <vector>

#include "platform/core/math.hpp"

namespace egg {

// The canvas's quads gathered into one run per program where the picture allows it: a quad joins
// the latest run of its program when nothing drawn since that run touches its rectangle, so
// blending sees every overlapping pair in draw order. Storage is kept from frame to frame.
class UiBatches {
public:
  static constexpr int kFloatsPerQuad = 96;  // six corners of 16 floats

  struct Run {
    uint8_t program;
    int firstVertex;
    int vertexCount;
  };

  void clear();
  // Room for the quad's corners, to be filled before the next call; `min` and `max` bound
  // every pixel it may touch.
  float* add(uint8_t program, const vec2& min, const vec2& max);
  // The corners of every quad, run after run, and the runs in the order they draw.
  void finish(std::vector<float>& vertices);
  const std::vector<Run>& runs() const { return runs_; }
  int quads() const { return static_cast<int>(quadRun_.size()); }

private:
  struct Open {
    uint8_t program;
    vec2 min, max;  // of every quad in it
    int quads;
  };
  std::vector<Open> open_;
  std::vector<Run> runs_;
  std::vector<uint32_t> quadRun_;  // the run of each quad, in the order they came
  std::vector<int> next_;          // where each run's next quad goes while finishing
  std::vector<float> staged_;
};

}  // namespace egg
