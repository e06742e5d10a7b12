#include "platform/net/text_pattern.hpp"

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

}  // namespace

struct TextPattern::Impl {
  pcre2_code* code = nullptr;
  pcre2_match_context* context = nullptr;
  ~Impl() {
    pcre2_match_context_free(context);
    pcre2_code_free(code);
  }
};

TextPattern::TextPattern(std::string_view pattern) : TextPattern(pattern, Limits{}) {}

TextPattern::TextPattern(std::string_view pattern, const Limits& limits)
    : impl_(std::make_unique<Impl>()), source_(pattern) {
  int errorCode = 0;
  PCRE2_SIZE errorOffset = 0;
  // Invalid UTF-8 in a text must not make a whole search fail: texts come from the network.
  const uint32_t options = PCRE2_UTF | PCRE2_UCP | PCRE2_MATCH_INVALID_UTF;
  impl_->code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), options, &errorCode,
                              &errorOffset, nullptr);
  if (!impl_->code)
    throw PatternError("invalid pattern \"" + shown(pattern) + "\" at offset " + std::to_string(errorOffset) + ": " +
                       pcreMessage(errorCode));
  impl_->context = pcre2_match_context_create(nullptr);
  if (!impl_->context) throw std::bad_alloc();
  pcre2_set_match_limit(impl_->context, limits.matchSteps);
  pcre2_set_depth_limit(impl_->context, limits.depth);
  pcre2_set_heap_limit(impl_->context, limits.heapKiB);
}

TextPattern::~TextPattern() = default;
TextPattern::TextPattern(TextPattern&&) noexcept = default;
TextPattern& TextPattern::operator=(TextPattern&&) noexcept = default;

std::optional<TextPattern::Match> TextPattern::find(std::string_view text, size_t from) const {
  if (from > text.size()) return std::nullopt;
  pcre2_match_data* data = pcre2_match_data_create_from_pattern(impl_->code, nullptr);
  if (!data) throw std::bad_alloc();
  // An empty view may carry a null pointer; the engine wants a real address even for no bytes.
  const char* subject = text.data() ? text.data() : "";
  int rc = pcre2_match(impl_->code, reinterpret_cast<PCRE2_SPTR>(subject), text.size(), from, 0, data,
                       impl_->context);
  std::optional<Match> result;
  if (rc >= 0) {
    const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(data);
    result = Match{ov[0], ov[1] < ov[0] ? ov[0] : ov[1]};
  }
  pcre2_match_data_free(data);
  if (rc >= 0 || rc == PCRE2_ERROR_NOMATCH) return result;
  throw PatternSearchError("search for \"" + shown(source_) + "\" failed: " + pcreMessage(rc));
}

size_t TextPattern::resumeAfter(std::string_view text, const Match& m) {
  if (m.end > m.begin) return m.end;
  size_t next = m.end + 1;
  while (next < text.size() && (static_cast<unsigned char>(text[next]) & 0xC0) == 0x80) ++next;
  return next;
}

}  // namespace egg
