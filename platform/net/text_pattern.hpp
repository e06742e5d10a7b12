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
//
// The engine's own limits hold for one starting point; a search tries every starting point in
// turn, so a pattern that backtracks a little less than the limit at each of them would run for
// as long as the text is long. A Budget is shared by every starting point of every search it is
// given to, and bounds them all together.
class TextPattern {
public:
  struct Limits {
    uint32_t matchSteps = 5'000'000;      // backtracking steps at one starting point
    uint32_t depth = 100'000;             // nested backtracking frames at one starting point
    uint32_t heapKiB = 64 * 1024;         // memory one starting point may use for its frames
    uint32_t stepsPerByte = 8;            // budget of the searches of one call, for each byte of the text,
    uint64_t leastSteps = 8 * 64 * 1024;  // and never less than for 64 KiB
  };
  struct Match {
    size_t begin = 0;
    size_t end = 0;  // one past the last byte
  };

  // Work the searches given it may do between them. A step is one item of the pattern tried at
  // one place, and every 16 characters the engine steps over are another; an item that must
  // repeat N times, or a back reference, is charged for the characters it may read before it
  // can fail. spent() never exceeds limit().
  class Budget {
  public:
    explicit Budget(uint64_t steps) : limit_(steps) {}
    uint64_t limit() const { return limit_; }
    uint64_t spent() const { return spent_; }
    // A search gave up on it.
    bool exhausted() const { return exhausted_; }

  private:
    friend class TextPattern;
    uint64_t limit_;
    uint64_t spent_ = 0;
    bool exhausted_ = false;
  };

  // Throws PatternError.
  explicit TextPattern(std::string_view pattern);
  TextPattern(std::string_view pattern, const Limits& limits);
  ~TextPattern();
  TextPattern(TextPattern&&) noexcept;
  TextPattern& operator=(TextPattern&&) noexcept;

  // The budget for searching `text`: stepsPerByte for each of its bytes, at least leastSteps. A
  // plain pattern takes well under a step a byte, so a long text can still be searched to its end.
  Budget budgetFor(std::string_view text) const;

  // Charges `characters` read beside the searches (what a caller does with each match) to the
  // budget, at the rate the engine's own reading costs. Throws PatternSearchError, as a search
  // would, when they do not fit.
  void charge(Budget& budget, uint64_t characters) const;

  // The first match that starts at or after `from` (a byte offset, at most text.size()).
  // Throws PatternSearchError when a limit is hit or the budget is spent.
  std::optional<Match> find(std::string_view text, size_t from, Budget& budget) const;
  // The same with a budget of its own, budgetFor(text).
  std::optional<Match> find(std::string_view text, size_t from = 0) const;

  // Where a left-to-right scan resumes after `m`: its end, or one character further when the
  // match was empty, so that a scan always moves on.
  static size_t resumeAfter(std::string_view text, const Match& m);

  // Every match of a pattern in one text, left to right, each search resuming after the last
  // match, on one budget for the text. The text is checked for valid UTF-8 once, not at every
  // search (which would cost the square of its length over many matches); it must stay as it is
  // while the scan lasts.
  class Scan {
  public:
    Scan(const TextPattern& pattern, std::string_view text);
    // The scan keeps a view of the text: a temporary would be gone before the first match.
    Scan(const TextPattern& pattern, std::string&& text) = delete;
    // Throws PatternSearchError, as find does.
    std::optional<Match> next();
    Budget& budget() { return budget_; }

  private:
    const TextPattern& pattern_;
    std::string_view text_;
    Budget budget_;
    bool utf8_;
    size_t from_ = 0;
    bool done_ = false;
  };

  const std::string& source() const { return source_; }

private:
  PatternSearchError budgetSpent(Budget& budget) const;
  // `utf8`: the text is known to be valid UTF-8, so the engine need not look for invalid
  // sequences, which it otherwise does over all the text from `from` on at every search.
  std::optional<Match> search(std::string_view text, size_t from, Budget& budget, bool utf8) const;

  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::string source_;
};

}  // namespace egg
