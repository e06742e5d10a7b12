#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace egg {

// A pattern that cannot be compiled; the message names the pattern, the offset and the reason.
class PatternError : public std::invalid_argument {
public:
  using std::invalid_argument::invalid_argument;
};

// A search that gave up on a limit (or failed inside the engine); the message names the pattern.
class PatternSearchError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// A regular expression over UTF-8 text, in the usual Perl-like syntax (a "{" that opens no
// quantifier is literal; \s and \w follow Unicode). Searches are bounded by limits instead of the
// call stack, so a hostile pattern or a long text ends in a PatternSearchError, never a crash.
// Invalid UTF-8 in the text is tolerated: it simply never matches a character.
class TextPattern {
public:
  struct Limits {
    uint32_t matchSteps = 5'000'000;  // backtracking steps per search
    uint32_t depth = 100'000;         // nested backtracking frames per search
    uint32_t heapKiB = 64 * 1024;     // memory a single search may use for its frames
  };
  struct Match {
    size_t begin = 0;
    size_t end = 0;  // one past the last byte
  };

  // Throws PatternError.
  explicit TextPattern(std::string_view pattern);
  TextPattern(std::string_view pattern, const Limits& limits);
  ~TextPattern();
  TextPattern(TextPattern&&) noexcept;
  TextPattern& operator=(TextPattern&&) noexcept;

  // The first match that starts at or after `from` (a byte offset, at most text.size()).
  // Throws PatternSearchError when a limit is hit.
  std::optional<Match> find(std::string_view text, size_t from = 0) const;

  // Where a left-to-right scan resumes after `m`: its end, or one character further when the
  // match was empty, so that a scan always moves on.
  static size_t resumeAfter(std::string_view text, const Match& m);

  const std::string& source() const { return source_; }

private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::string source_;
};

}  // namespace egg
