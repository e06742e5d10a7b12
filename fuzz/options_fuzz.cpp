// Fuzzes the command line: the bytes split at NUL into arguments, as the system hands them to
// main. Every line gives options within their documented ranges or an error naming the flag,
// with the value escaped.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "app/options.hpp"
#include "fuzz/fuzz_support.hpp"

namespace {

bool isTime(double t) { return t >= 0 && t <= egg::kMaxRunSeconds; }

void checkRanges(const egg::RunOptions& o) {
  bool ok = isTime(o.seconds) && o.dt >= egg::kMinFrameTime && o.dt <= egg::kMaxFrameTime && isTime(o.screenshotAt) &&
            o.windowWidth >= 16 && o.windowWidth <= 16384 && o.windowHeight >= 16 && o.windowHeight <= 16384;
  for (const auto& c : o.calls) ok = ok && isTime(c.at) && !c.className.empty() && !c.method.empty();
  for (const auto& t : o.taps)
    ok = ok && isTime(t.at) &&
         (!t.point || (t.point->x >= 0 && t.point->x <= 1080 && t.point->y >= 0 && t.point->y <= 1920));
  ok = ok && o.fpsCap >= 0 && o.fpsCap <= 240;
  ok = ok && (o.language.empty() || (o.language.size() >= 2 && o.language.size() <= 3));
  for (const auto& c : o.clicks) ok = ok && isTime(c.at) && !c.path.empty();
  for (const auto& d : o.drags)
    ok = ok && isTime(d.at) && isTime(d.seconds) && std::abs(d.dx) <= egg::kMaxDragDistance && !d.path.empty();
  if (o.headless) ok = ok && o.seconds / o.dt <= egg::kMaxRunFrames;
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> args;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  for (size_t start = 0; start <= input.size();) {
    const size_t end = std::min(input.find('\0', start), input.size());
    args.emplace_back(input.substr(start, end - start));
    start = end + 1;
  }
  std::string error;
  if (auto options = egg::parseOptions(args, error)) {
    checkRanges(*options);
  } else {
    if (error.empty()) std::abort();
    egg::fuzz::checkMessage(error);
  }
  return 0;
}
