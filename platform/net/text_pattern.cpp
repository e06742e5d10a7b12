#include "platform/net/text_pattern.hpp"

#include <algorithm>

#include "platform/core/utf8.hpp"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

namespace egg {

namespace {

std::string pcreMessage(int code) {
  PCRE2_UCHAR buffer[256];
  int n = pcre2_get_error_message(code, buffer, sizeof buffer);
  if (n < 0) return "error " + std::to_string(code);
  return std::string(reinterpret_cast<const char*>(buffer), static_cast<size_t>(n));
}

// Patterns are built from keys found in data; show enough of one to recognise it.
std::string shown(std::string_view pattern) {
  constexpr size_t kMax = 80;
  if (pattern.size() <= kMax) return std::string(pattern);
  return std::string(pattern.substr(0, kMax)) + "...";
}

// One item tried, or this many characters read, take about the same time (some 15 ns here).
constexpr uint64_t kCharactersPerStep = 16;

bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The least count of the "{n}", "{n,}" or "{n,m}" that ends a pattern item, else 0. A single
// item repeated that often reads up to n characters before it can fail, and no callout sees them.
uint64_t leastCount(std::string_view item) {
  size_t end = item.size();
  while (end > 0 && isSpace(item[end - 1])) --end;  // extended syntax
  if (end > 0 && (item[end - 1] == '?' || item[end - 1] == '+')) --end;
  if (end == 0 || item[end - 1] != '}' || item.front() == ')') return 0;  // a group's repeats pass callouts
  const size_t open = item.rfind('{', end - 1);
  if (open == std::string_view::npos || open == 0) return 0;
  // "\x{61}", "\p{L}", "\g{1}" and the like: the braces of an escape, not a quantifier.
  if (open >= 2 && item[open - 2] == '\\' && isLetter(item[open - 1])) return 0;
  uint64_t n = 0;
  size_t i = open + 1;
  for (; i < end && isDigit(item[i]); ++i) n = std::min<uint64_t>(n * 10 + (item[i] - '0'), 65535);
  return i > open + 1 && (item[i] == ',' || item[i] == '}') ? n : 0;
}

// \1, \g{1}, \g-1, \k<name>, \k'name', \k{name}, (?P=name); an octal escape counts too, on the safe side.
bool isBackReference(std::string_view item) {
  if (item.rfind("(?P=", 0) == 0) return true;
  if (item.size() < 2 || item[0] != '\\') return false;
  const char c = item[1];
  if (isDigit(c) && c != '0') return true;
  if (c == 'k') return true;
  return c == 'g' && item.size() > 2 && item[2] != '<' && item[2] != '\'';  // \g<...> calls a group
}

// A back reference compares as many characters as its group holds, once for each repeat.
uint64_t longestCapture(const pcre2_callout_block& b) {
  uint64_t longest = 0;
  for (uint32_t g = 1; g < b.capture_top; ++g) {
    const PCRE2_SIZE from = b.offset_vector[2 * g], to = b.offset_vector[2 * g + 1];
    if (from != PCRE2_UNSET && to != PCRE2_UNSET && to > from) longest = std::max<uint64_t>(longest, to - from);
  }
  return longest;
}

// One find: the budget it draws on and where the engine stood at the last callout.
struct SearchState {
  std::string_view pattern;
  uint64_t* spent;
  uint64_t limit;
  size_t last = 0;
  bool gaveUp = false;
};

// Called before every item the engine tries, at every starting point.
int chargeStep(pcre2_callout_block* b, void* data) {
  SearchState& s = *static_cast<SearchState*>(data);
  const size_t at = b->current_position;
  if (b->callout_flags & PCRE2_CALLOUT_STARTMATCH) s.last = b->start_match;
  // How far the engine moved since the last item is what it read meanwhile: a repeat running ahead,
  // or giving characters back.
  uint64_t characters = at > s.last ? at - s.last : s.last - at;
  s.last = at;
  if (b->pattern_position <= s.pattern.size()) {
    const std::string_view item = s.pattern.substr(b->pattern_position, b->next_item_length);
    uint64_t reach = leastCount(item);
    if (isBackReference(item)) reach = std::max<uint64_t>(reach, 1) * longestCapture(*b);
    characters += std::min<uint64_t>(reach, b->subject_length - std::min(at, b->subject_length));
  }
  const uint64_t cost = 1 + characters / kCharactersPerStep;
  if (cost > s.limit - *s.spent) {
    *s.spent = s.limit;
    s.gaveUp = true;
    return PCRE2_ERROR_MATCHLIMIT;
  }
  *s.spent += cost;
  return 0;
}

struct MatchContextFree {
  void operator()(pcre2_match_context* c) const { pcre2_match_context_free(c); }
};
struct MatchDataFree {
  void operator()(pcre2_match_data* d) const { pcre2_match_data_free(d); }
};

}  // namespace

struct TextPattern::Impl {
  pcre2_code* code = nullptr;    // tolerates invalid UTF-8 in a text
  pcre2_code* strict = nullptr;  // for texts known to be valid UTF-8
  pcre2_match_context* context = nullptr;
  Limits limits;
  ~Impl() {
    pcre2_match_context_free(context);
    pcre2_code_free(strict);
    pcre2_code_free(code);
  }
};

TextPattern::TextPattern(std::string_view pattern) : TextPattern(pattern, Limits{}) {}

TextPattern::TextPattern(std::string_view pattern, const Limits& limits)
    : impl_(std::make_unique<Impl>()), source_(pattern) {
  impl_->limits = limits;
  // Invalid UTF-8 in a text must not make a whole search fail: texts come from the network. But the
  // engine then looks for invalid sequences over the rest of the text at every search, so texts
  // found valid are searched with a second, strict compilation. A callout before every item is
  // what lets one budget count the steps of all starting points.
  const uint32_t options = PCRE2_UTF | PCRE2_UCP | PCRE2_AUTO_CALLOUT;
  for (auto [code, extra] :
       {std::pair{&impl_->code, uint32_t{PCRE2_MATCH_INVALID_UTF}}, std::pair{&impl_->strict, 0u}}) {
    int errorCode = 0;
    PCRE2_SIZE errorOffset = 0;
    *code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), options | extra, &errorCode,
                          &errorOffset, nullptr);
    if (!*code)
      throw PatternError("invalid pattern \"" + shown(pattern) + "\" at offset " + std::to_string(errorOffset) + ": " +
                         pcreMessage(errorCode));
  }
  impl_->context = pcre2_match_context_create(nullptr);
  if (!impl_->context) throw std::bad_alloc();
  pcre2_set_match_limit(impl_->context, limits.matchSteps);
  pcre2_set_depth_limit(impl_->context, limits.depth);
  pcre2_set_heap_limit(impl_->context, limits.heapKiB);
}

TextPattern::~TextPattern() = default;
TextPattern::TextPattern(TextPattern&&) noexcept = default;
TextPattern& TextPattern::operator=(TextPattern&&) noexcept = default;

PatternSearchError TextPattern::budgetSpent(Budget& budget) const {
  budget.exhausted_ = true;
  return PatternSearchError("search for \"" + shown(source_) + "\" failed: its budget of " +
                            std::to_string(budget.limit_) + " steps over all starting points is spent");
}

void TextPattern::charge(Budget& budget, uint64_t characters) const {
  const uint64_t cost = characters / kCharactersPerStep;
  if (cost > budget.limit_ - budget.spent_) {
    budget.spent_ = budget.limit_;
    throw budgetSpent(budget);
  }
  budget.spent_ += cost;
}

TextPattern::Budget TextPattern::budgetFor(std::string_view text) const {
  return Budget(std::max<uint64_t>(impl_->limits.leastSteps, uint64_t{impl_->limits.stepsPerByte} * text.size()));
}

std::optional<TextPattern::Match> TextPattern::find(std::string_view text, size_t from) const {
  Budget budget = budgetFor(text);
  return find(text, from, budget);
}

std::optional<TextPattern::Match> TextPattern::find(std::string_view text, size_t from, Budget& budget) const {
  return search(text, from, budget, isUtf8(text));
}

std::optional<TextPattern::Match> TextPattern::search(std::string_view text, size_t from, Budget& budget,
                                                      bool utf8) const {
  if (from > text.size()) return std::nullopt;
  if (!utf8) charge(budget, text.size() - from);  // the engine's own look for invalid sequences
  // A context of this search's own: the callout's counter is per search, and a pattern may be
  // searched from several threads.
  std::unique_ptr<pcre2_match_context, MatchContextFree> context(pcre2_match_context_copy(impl_->context));
  std::unique_ptr<pcre2_match_data, MatchDataFree> data(pcre2_match_data_create_from_pattern(impl_->code, nullptr));
  if (!context || !data) throw std::bad_alloc();
  SearchState state{source_, &budget.spent_, budget.limit_};
  pcre2_set_callout(context.get(), chargeStep, &state);
  // An empty view may carry a null pointer; the engine wants a real address even for no bytes.
  const char* subject = text.data() ? text.data() : "";
  const int rc = utf8 ? pcre2_match(impl_->strict, reinterpret_cast<PCRE2_SPTR>(subject), text.size(), from,
                                    PCRE2_NO_UTF_CHECK, data.get(), context.get())
                      : pcre2_match(impl_->code, reinterpret_cast<PCRE2_SPTR>(subject), text.size(), from, 0,
                                    data.get(), context.get());
  if (rc >= 0) {
    const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(data.get());
    return Match{ov[0], ov[1] < ov[0] ? ov[0] : ov[1]};
  }
  if (rc == PCRE2_ERROR_NOMATCH) return std::nullopt;
  if (state.gaveUp) throw budgetSpent(budget);
  throw PatternSearchError("search for \"" + shown(source_) + "\" failed: " + pcreMessage(rc));
}

TextPattern::Scan::Scan(const TextPattern& pattern, std::string_view text)
    : pattern_(pattern), text_(text), budget_(pattern.budgetFor(text)), utf8_(isUtf8(text)) {}

std::optional<TextPattern::Match> TextPattern::Scan::next() {
  if (done_) return std::nullopt;
  auto match = pattern_.search(text_, from_, budget_, utf8_);
  if (match)
    from_ = resumeAfter(text_, *match);
  else
    done_ = true;
  return match;
}

size_t TextPattern::resumeAfter(std::string_view text, const Match& m) {
  if (m.end > m.begin) return m.end;
  size_t next = m.end + 1;
  while (next < text.size() && (static_cast<unsigned char>(text[next]) & 0xC0) == 0x80) ++next;
  return next;
}

}  // namespace egg
