/*
 * Holds the fixed table of quality steps and moves the current level within it.
 */
#include "platform/render/quality.hpp"

#include <algorithm>

namespace egg {

namespace {
constexpr QualityLevel kLevels[] = {
    {"Fastest", 0.5f, 1, 64}, {"Fast", 0.65f, 1, 128},     {"Simple", 0.8f, 1, 256},
    {"Good", 1.f, 2, 512},    {"Beautiful", 1.f, 4, 1024}, {"Fantastic", 1.f, 8, 2048},
};
}  // namespace

std::span<const QualityLevel> QualityLevels::table() { return kLevels; }

void QualityLevels::setLevel(int level, bool applyExpensive) {
  // With six levels, 7 becomes 5 and -1 becomes 0, so current() stays inside the table.
  level_ = std::clamp(level, 0, count() - 1);
  if (applyExpensive) applyExpensiveChanges();
}

}  // namespace egg
