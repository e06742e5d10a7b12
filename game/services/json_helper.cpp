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
  size_t start;  // just past the opening brace
  size_t end;    // just past the closing brace
  std::string text(std::string_view s) const {
    std::string t = "{";
    t.append(s.substr(start, end - start));
    return t;
  }
};

// `start` is just past an opening brace; counts braces until they balance.
Cut scanObject(std::string_view s, size_t start) {
  int depth = 1;
  size_t i = start;
  while (depth > 0) {
    if (i >= s.size())
      throw std::out_of_range("JSON text ends at byte " + std::to_string(s.size()) +
                              " before the object opened at byte " + std::to_string(start == 0 ? 0 : start - 1) +
                              " closes");
    if (s[i] == '{')
      ++depth;
    else if (s[i] == '}')
      --depth;
    ++i;
  }
  return Cut{start, i};
}

}  // namespace

std::optional<std::string> JsonHelper::GetJsonObject(std::string_view jsonString, std::string_view handle) {
  auto match = objectPattern(handle).find(jsonString);
  if (!match) return std::nullopt;
  return scanObject(jsonString, match->end).text(jsonString);
}

std::optional<std::vector<std::string>> JsonHelper::GetJsonObjects(std::string_view jsonString,
                                                                   std::string_view handle) {
  const TextPattern pattern = objectPattern(handle);
  // One budget for every search of the call and for reading what they find: each search resumes
  // where the last match ended, and a pattern that matches often must not earn a fresh budget.
  TextPattern::Scan scan(pattern, jsonString);
  std::vector<std::string> found;
  while (auto match = scan.next()) {
    const Cut cut = scanObject(jsonString, match->end);
    // Objects nested under one key are each read and copied again: a text of such nests would
    // cost the square of its length.
    pattern.charge(scan.budget(), cut.end - cut.start);
    found.push_back(cut.text(jsonString));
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
    const Cut cut = scanObject(jsonString, pos);
    elements.push_back(cut.text(jsonString));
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
