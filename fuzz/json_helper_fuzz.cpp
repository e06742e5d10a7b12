// Fuzzes the JSON helper with both inputs hostile: the bytes before the first NUL are the key,
// the rest is the text. Only the documented errors may come out; anything else, a crash or a
// read past the text, is a fault.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>

#include "game/services/json_helper.hpp"
#include "platform/net/text_pattern.hpp"

namespace {

// Every returned object starts with the brace the scan opened and balances its braces.
void checkObject(const std::string& object) {
  if (object.empty() || object.front() != '{') std::abort();
  int depth = 0;
  for (char c : object) depth += c == '{' ? 1 : c == '}' ? -1 : 0;
  if (depth != 0 || object.back() != '}') std::abort();
}

template <class F>
void guarded(F&& f) {
  try {
    f();
  } catch (const egg::PatternError&) {
  } catch (const egg::PatternSearchError&) {
  } catch (const std::out_of_range&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  size_t nul = input.find('\0');
  if (nul == std::string_view::npos) return -1;  // no key/text split: not a useful input
  // Copies sized exactly, so the sanitizer sees any read past either end.
  const std::string key(input.substr(0, nul));
  const std::string text(input.substr(nul + 1));
  guarded([&] {
    if (auto o = egg::JsonHelper::GetJsonObject(text, key)) checkObject(*o);
  });
  guarded([&] {
    if (auto all = egg::JsonHelper::GetJsonObjects(text, key)) {
      if (all->empty()) std::abort();
      for (auto& o : *all) checkObject(o);
    }
  });
  guarded([&] {
    if (auto all = egg::JsonHelper::GetJsonObjectArray(text, key)) {
      if (all->empty()) std::abort();
      for (auto& o : *all) checkObject(o);
    }
  });
  return 0;
}
