// Gathering the canvas's quads into runs by program without changing what blends over what.
#include "platform/gl/ui_batches.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace egg {
namespace {

// Checks that UiBatches gathers canvas quads into fewer runs while quads that overlap or touch
// keep their order. Each case gives the quads in the order they are added, the runs expected and
// the order they should be drawn in. The gather helper clears the batches, adds the quads, stamps
// each with its index and finishes into one vertex list. The parameterised test then compares the
// runs and reads the drawing order back from the stamps.
struct Quad {
  uint8_t program;
  vec2 min, max;
};
// The quad counts in runs must add up to the size of order, since both describe the same vertex
// list.
struct BatchCase {
  const char* name;
  std::vector<Quad> quads;
  std::vector<std::pair<uint8_t, int>> runs;  // program and quads of each run, in draw order
  std::vector<int> order;                     // the quads as drawn
};

void PrintTo(const BatchCase& c, std::ostream* os) { *os << c.name; }

class UiBatchesCases : public ::testing::TestWithParam<BatchCase> {};

// Each quad's corners carry its index, so the drawn order can be read back.
std::vector<float> gather(UiBatches& b, const std::vector<Quad>& quads) {
  b.clear();
  for (size_t i = 0; i < quads.size(); ++i) {
    float* out = b.add(quads[i].program, quads[i].min, quads[i].max);
    // Filling the whole slot lets the test look at both ends of a quad and notice one that was
    // moved only in part.
    for (int f = 0; f < UiBatches::kFloatsPerQuad; ++f) out[f] = static_cast<float>(i);
  }
  std::vector<float> vertices;
  b.finish(vertices);
  return vertices;
}

// In the first case quad 2 lies clear of label 1, so it joins quad 0's run; label 3 then joins
// label 1, and the order becomes 0, 2, 1, 3. Where a later quad meets one of another program in
// between, it has to start a new run.
TEST_P(UiBatchesCases, JoinsRunsOnlyWhereNothingBetweenOverlaps) {
  const BatchCase& c = GetParam();
  UiBatches b;
  // Twice over the same storage: a frame must not keep anything of the last.
  for (int pass = 0; pass < 2; ++pass) {
    const std::vector<float> vertices = gather(b, c.quads);
    // Fatal on a mismatch, because the loop below indexes both lists with the same r.
    ASSERT_EQ(b.runs().size(), c.runs.size());
    int firstVertex = 0;
    for (size_t r = 0; r < c.runs.size(); ++r) {
      EXPECT_EQ(b.runs()[r].program, c.runs[r].first) << "run " << r;
      EXPECT_EQ(b.runs()[r].vertexCount, c.runs[r].second * 6) << "run " << r;
      // Runs lie end to end, six vertices a quad: with two runs of 2 quads, the second starts at
      // vertex 12.
      EXPECT_EQ(b.runs()[r].firstVertex, firstVertex) << "run " << r;
      firstVertex += b.runs()[r].vertexCount;
    }
    ASSERT_EQ(vertices.size(), c.order.size() * UiBatches::kFloatsPerQuad);
    for (size_t q = 0; q < c.order.size(); ++q) {
      EXPECT_EQ(vertices[q * UiBatches::kFloatsPerQuad], static_cast<float>(c.order[q])) << "drawn quad " << q;
      EXPECT_EQ(vertices[(q + 1) * UiBatches::kFloatsPerQuad - 1], static_cast<float>(c.order[q]))
          << "drawn quad " << q;
    }
  }
}

// A panel (program 1) with labels (0) on buttons (1) in a column.
INSTANTIATE_TEST_SUITE_P(
    Cases, UiBatchesCases,
    ::testing::Values(
        BatchCase{
            "ButtonsAndLabelsApartShareTwoRuns",
            {{1, {0, 0}, {100, 100}}, {0, {10, 10}, {40, 20}}, {1, {0, 200}, {100, 300}}, {0, {10, 210}, {40, 220}}},
            {{1, 2}, {0, 2}},
            {0, 2, 1, 3}},
        BatchCase{"AQuadOverAnotherProgramsStartsARun",
                  {{1, {0, 0}, {100, 100}}, {0, {10, 10}, {40, 20}}, {1, {30, 15}, {60, 60}}},
                  {{1, 1}, {0, 1}, {1, 1}},
                  {0, 1, 2}},
        BatchCase{"TouchingEdgesKeepTheirOrder",
                  {{1, {0, 0}, {10, 10}}, {0, {10, 0}, {20, 10}}, {1, {20, 0}, {30, 10}}},
                  {{1, 1}, {0, 1}, {1, 1}},
                  {0, 1, 2}},
        BatchCase{"OverlapsWithinOneProgramStayInOrder",
                  {{2, {0, 0}, {50, 50}}, {2, {20, 20}, {70, 70}}, {2, {10, 10}, {30, 30}}},
                  {{2, 3}},
                  {0, 1, 2}},
        BatchCase{"JoinsTheLatestRunOfItsProgram",
                  {{1, {0, 0}, {10, 10}},
                   {0, {0, 0}, {10, 10}},
                   {1, {0, 0}, {10, 10}},
                   {3, {50, 50}, {60, 60}},
                   {1, {80, 80}, {90, 90}}},
                  {{1, 1}, {0, 1}, {1, 2}, {3, 1}},
                  {0, 1, 2, 4, 3}},
        BatchCase{"AnOverlapFartherBackStopsTheSearch",
                  {{1, {0, 0}, {10, 10}}, {0, {0, 0}, {10, 10}}, {3, {50, 50}, {60, 60}}, {1, {5, 5}, {8, 8}}},
                  {{1, 1}, {0, 1}, {3, 1}, {1, 1}},
                  {0, 1, 2, 3}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace egg
