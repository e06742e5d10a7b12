// The JSON helper on 64 KB texts made to be slow: each hostile key ends in an answer or the step
// budget's error, and the time that takes is what one call can cost at worst.
#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>

#include "game/services/json_helper.hpp"
#include "platform/net/text_pattern.hpp"

namespace {

constexpr size_t kTextSize = 64 * 1024;

std::string quotedRuns() {
  std::string text;
  while (text.size() + 32 < kTextSize) text += "\"" + std::string(20, 'a') + "\" ";
  return text + "\"b\": {}";
}

std::string plainJson() {
  std::string text = "[";
  while (text.size() + 64 < kTextSize) text += R"({"name": "egg", "v": [1, 2, 3], "o": {"k": 1}}, )";
  return text + R"({"item": {"a": 1}}])";
}

// A group of 4000 a's, then runs that are one a shorter, each closed by a b.
std::string backReferenceBait() {
  std::string text = "\"" + std::string(4000, 'a') + "\"";
  for (int i = 0; i < 15; ++i) text += std::string(3999, 'a') + "b";
  return text + "\": {}";
}

struct Case {
  const char* key;
  std::string text;
  bool all;  // GetJsonObjects rather than GetJsonObject
};

const Case& hostile(int which) {
  static const Case cases[] = {
      {"item", plainJson(), true},
      {"(a+)+", quotedRuns(), false},
      {"(?:a|aa)*c", quotedRuns(), false},
      // A repeat that reads far before it fails, at every one of thirty thousand starting points.
      {"[a\"]{32000}", std::string(31999, '"') + std::string(kTextSize - 32010, 'b') + "\": {}", false},
      {"(.*)\\1x", "\"" + std::string(kTextSize - 8, 'a') + "\": {}", false},
      {".*.*.*=", plainJson(), false},
      // At every character a comparison that reads up to 4000 characters before it fails.
      {"(a++)\"(?:\\1|.)*+x", backReferenceBait(), false},
      // A match at every quote: fourteen thousand searches of one text.
      {"|", plainJson(), true},
      // Thirty thousand nested objects under an empty key, each read again.
      {"x||y", std::string(kTextSize / 2, '{') + std::string(kTextSize / 2 + 1, '}'), true},
  };
  return cases[which];
}

void BM_JsonHelperWorstCase(benchmark::State& state) {
  const Case& c = hostile(static_cast<int>(state.range(0)));
  state.SetLabel(c.key);
  int64_t limited = 0;
  for (auto _ : state) {
    try {
      if (c.all)
        benchmark::DoNotOptimize(egg::JsonHelper::GetJsonObjects(c.text, c.key));
      else
        benchmark::DoNotOptimize(egg::JsonHelper::GetJsonObject(c.text, c.key));
    } catch (const egg::PatternSearchError&) {
      ++limited;
    } catch (const std::out_of_range&) {
    }
  }
  state.counters["limited"] = benchmark::Counter(static_cast<double>(limited), benchmark::Counter::kAvgIterations);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * c.text.size()));
}
BENCHMARK(BM_JsonHelperWorstCase)->DenseRange(0, 8)->Unit(benchmark::kMillisecond);

}  // namespace
