#include "game/services/json_helper.hpp"

#include <stdexcept>

#include "platform/net/text_pattern.hpp"

namespace egg {

namespace {

TextPattern objectPattern(std::string_view key) {
  std::string p = "\"";
  p += key;
  p += R"("\s*:\s*\{)";
  return TextPattern(p);
}

TextPattern arrayPattern(std::string_view key) {
  std::string p = "\"";
  p += key;
  p += R"("\s*:\s*\[\s*{)";
  return TextPattern(p);
}

// Keys come from callers' data; show enough of one to recognise it.
std::string shownKey(std::string_view key) {
  constexpr size_t kMax = 80;
  return key.size() <= kMax ? std::string(key) : std::string(key.substr(0, kMax)) + "...";
}

struct Cut {
  std::string text;
  size_t end;  // just past the closing brace
};

// `start` is just past an opening brace; counts braces until they balance.
Cut scanObject(std::string_view s, size_t start) {
  int depth = 1;
  size_t i = start;
  while (depth > 0) {
    if (i >= s.size())
      throw std::out_of_range("JSON text ends at byte " + std::to_string(s.size()) + " before the object opened at byte " +
                              std::to_string(start == 0 ? 0 : start - 1) + " closes");
    if (s[i] == '{')
      ++depth;
    else if (s[i] == '}')
      --depth;
    ++i;
  }
  Cut cut{"{", i};
  cut.text.append(s.substr(start, i - start));
  return cut;
}

}  // namespace

std::optional<std::string> JsonHelper::GetJsonObject(std::string_view jsonString, std::string_view handle) {
  auto match = objectPattern(handle).find(jsonString);
  if (!match) return std::nullopt;
  return scanObject(jsonString, match->end).text;
}

std::optional<std::vector<std::string>> JsonHelper::GetJsonObjects(std::string_view jsonString,
                                                                   std::string_view handle) {
  TextPattern pattern = objectPattern(handle);
  std::vector<std::string> found;
  size_t from = 0;
  while (auto match = pattern.find(jsonString, from)) {
    found.push_back(scanObject(jsonString, match->end).text);
    from = TextPattern::resumeAfter(jsonString, *match);
  }
  if (found.empty()) return std::nullopt;
  return found;
}

std::optional<std::vector<std::string>> JsonHelper::GetJsonObjectArray(std::string_view jsonString,
                                                                       std::string_view handle) {
  auto match = arrayPattern(handle).find(jsonString);
  if (!match) return std::nullopt;
  auto endsEarly = [&](size_t at) {
    return std::out_of_range("JSON text ends at byte " + std::to_string(at) + " inside the array under key \"" +
                             shownKey(handle) + "\", before it goes on or closes");
  };
  std::vector<std::string> elements;
  size_t pos = match->end;
  int bracketDepth = 1;
  for (;;) {
    if (pos >= jsonString.size()) throw endsEarly(jsonString.size());
    if (jsonString[pos] == '[')
      ++bracketDepth;
    else if (jsonString[pos] == ']')
      --bracketDepth;
    Cut cut = scanObject(jsonString, pos);
    elements.push_back(std::move(cut.text));
    size_t i = cut.end;
    for (;; ++i) {
      if (i >= jsonString.size()) throw endsEarly(jsonString.size());
      if (jsonString[i] == '{') break;
      if (jsonString[i] == ']' && bracketDepth == 1) return elements;
    }
    pos = i + 1;
  }
}

}  // namespace egg
