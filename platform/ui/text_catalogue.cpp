#include "platform/ui/text_catalogue.hpp"

#include <atomic>
#include <cctype>
#include <nlohmann/json.hpp>

namespace egg {

namespace {

constexpr size_t kMaxFilled = 256;  // distinct numbers a long run shows; more are made anew
constexpr std::string_view kNumber = "{n}";

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// "BUY 1000" -> "BUY {n}" and the numbers {"1000"}.
std::string patternOf(std::string_view text, std::vector<std::string_view>& numbers) {
  std::string pattern;
  for (size_t i = 0; i < text.size();) {
    if (isDigit(text[i])) {
      size_t end = i;
      while (end < text.size() && isDigit(text[end])) ++end;
      numbers.push_back(text.substr(i, end - i));
      pattern += kNumber;
      i = end;
    } else {
      pattern += text[i++];
    }
  }
  return pattern;
}

}  // namespace

bool TextCatalogue::parse(const std::string& language, const std::string& json, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  const nlohmann::json j = nlohmann::json::parse(json, nullptr, false);
  // The parser refuses text that is not UTF-8 too.
  if (!j.is_object()) return fail("not a JSON object of English text to translation");
  std::map<std::string, std::string, std::less<>> words;
  for (const auto& [english, translated] : j.items()) {
    if (!translated.is_string()) return fail("the translation of '" + english + "' is not a text");
    words.emplace(english, translated.get<std::string>());
  }
  language_ = language;
  words_ = std::move(words);
  filled_.clear();
  revision_ = nextRevision();
  return true;
}

uint64_t TextCatalogue::nextRevision() {
  static std::atomic<uint64_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

std::string_view TextCatalogue::translate(std::string_view english) const {
  if (words_.empty()) return english;
  if (auto it = words_.find(english); it != words_.end()) return it->second;
  if (auto it = filled_.find(english); it != filled_.end()) return it->second;
  std::vector<std::string_view> numbers;
  const std::string pattern = patternOf(english, numbers);
  if (numbers.empty()) return english;
  const auto p = words_.find(pattern);
  if (p == words_.end()) return english;
  std::string out;
  size_t next = 0;
  const std::string& t = p->second;
  for (size_t i = 0; i < t.size();) {
    if (t.compare(i, kNumber.size(), kNumber) == 0) {
      if (next < numbers.size()) out += numbers[next++];
      i += kNumber.size();
    } else {
      out += t[i++];
    }
  }
  if (filled_.size() >= kMaxFilled) filled_.clear();
  return filled_.emplace(std::string(english), std::move(out)).first->second;
}

std::vector<std::string> TextCatalogue::keys() const {
  std::vector<std::string> out;
  out.reserve(words_.size());
  for (const auto& [k, v] : words_) out.push_back(k);
  return out;
}

std::string TextCatalogue::choose(const std::vector<std::string>& preferred,
                                  const std::vector<std::string>& available) {
  for (const std::string& p : preferred) {
    std::string primary;
    for (char c : p) {
      if (c == '-' || c == '_' || c == '.' || c == '@') break;
      primary += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    for (const std::string& a : available)
      if (a == primary) return a;
  }
  return kEnglish;
}

}  // namespace egg
