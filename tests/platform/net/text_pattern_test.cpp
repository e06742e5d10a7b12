// Text patterns: how a scan moves on after a match, and the budget that bounds every starting
// point of a search together, however hostile the pattern.
#include "platform/net/text_pattern.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

namespace egg {
namespace {

constexpr uint64_t kRoomy = std::numeric_limits<uint64_t>::max();

// The shape the JSON helper gives a key.
TextPattern keyPattern(const std::string& key) { return TextPattern("\"" + key + R"("\s*:\s*\{)"); }

std::string quotedRuns(size_t runLength, size_t count) {
  std::string text;
  for (size_t i = 0; i < count; ++i) text += "\"" + std::string(runLength, 'a') + "\", ";
  return text + "{}";  // the brace the pattern needs, so that every run is tried
}

std::string plainJson(size_t size) {
  std::string text = "[";
  while (text.size() + 64 < size) text += R"({"name": "egg", "v": [1, 2, 3], "o": {"k": 1}}, )";
  return text + R"({"item": {"a": 1}}])";
}

// A group of `length` a's, then runs that are one a shorter, each closed by a b.
std::string backReferenceBait(size_t length, size_t runs) {
  std::string text = "\"" + std::string(length, 'a') + "\"";
  for (size_t i = 0; i < runs; ++i) text += std::string(length - 1, 'a') + "b";
  return text + "\": {}";
}

TEST(TextPattern, EmptyMatchesResumeOneCharacterLater) {
  TextPattern empty("");
  const std::string text = "aé";  // 'a', then a two-byte character
  std::vector<size_t> starts;
  size_t from = 0;
  while (auto m = empty.find(text, from)) {
    starts.push_back(m->begin);
    from = TextPattern::resumeAfter(text, *m);
  }
  EXPECT_EQ(starts, (std::vector<size_t>{0, 1, 3}));
}

TEST(TextPattern, OneBudgetBoundsEveryStartingPointOfASearch) {
  // Each quoted run makes the nested repeat try every split of its a's before the colon fails:
  // thousands of steps at that starting point, far inside the engine's own limit for one.
  const TextPattern pattern = keyPattern("(a+)+");
  TextPattern::Budget forOne(kRoomy);
  EXPECT_EQ(pattern.find(quotedRuns(14, 1), 0, forOne), std::nullopt);
  const uint64_t oneRun = forOne.spent();
  ASSERT_GT(oneRun, 10'000u);

  const std::string runs = quotedRuns(14, 40);
  TextPattern::Budget forAll(kRoomy);
  EXPECT_EQ(pattern.find(runs, 0, forAll), std::nullopt);
  EXPECT_GE(forAll.spent(), 40 * oneRun) << "every run is counted";
  EXPECT_LE(forAll.spent(), 41 * oneRun);
  EXPECT_FALSE(forAll.exhausted());

  TextPattern::Budget budget(10 * oneRun);
  try {
    (void)pattern.find(runs, 0, budget);
    ADD_FAILURE() << "the search ran past its budget";
  } catch (const PatternSearchError& e) {
    const std::string what = e.what();
    EXPECT_NE(what.find("(a+)+"), std::string::npos) << what;
    EXPECT_NE(what.find("budget of " + std::to_string(10 * oneRun) + " steps"), std::string::npos) << what;
  }
  EXPECT_TRUE(budget.exhausted());
  EXPECT_EQ(budget.spent(), budget.limit());
}

TEST(TextPattern, ABudgetCarriesFromSearchToSearch) {
  const TextPattern pattern = keyPattern("(a+)+");
  const std::string run = quotedRuns(14, 1);
  TextPattern::Budget forOne(kRoomy);
  (void)pattern.find(run, 0, forOne);

  TextPattern::Budget shared(forOne.spent() * 3 / 2);
  EXPECT_EQ(pattern.find(run, 0, shared), std::nullopt);
  EXPECT_EQ(shared.spent(), forOne.spent());
  EXPECT_THROW((void)pattern.find(run, 0, shared), PatternSearchError) << "half a search is left";
  EXPECT_EQ(shared.spent(), shared.limit());
  // What callers read beside the searches draws on the same budget.
  TextPattern::Budget reading(100);
  pattern.charge(reading, 16 * 60);
  EXPECT_EQ(reading.spent(), 60u);
  EXPECT_THROW(pattern.charge(reading, 16 * 41), PatternSearchError);
  EXPECT_TRUE(reading.exhausted());
  EXPECT_EQ(reading.spent(), 100u);
}

TEST(TextPattern, HostilePatternsOverSixtyFourKiBEndAtTheBudget) {
  constexpr size_t k64KiB = 64 * 1024;
  struct Case {
    const char* what;
    std::string key;
    std::string text;
  };
  const Case cases[] = {
      {"nested repeats", "(a+)+", quotedRuns(20, 186)},
      {"nested repeats over 64 KiB", "(a+)+", quotedRuns(20, k64KiB / 24)},
      {"overlapping alternatives", "(?:a|aa)*c", quotedRuns(20, k64KiB / 24)},
      {"three wildcards", ".*.*.*=", plainJson(k64KiB)},
      // Reads up to 32000 characters at each starting point before it fails, without a step between.
      {"a long counted repeat", "[a\"]{32000}", std::string(31999, '"') + std::string(32000, 'b') + "\": {}"},
      // Compares up to half the text with the other half at each length of the group.
      {"a back reference", "(.*)\\1x", "\"" + std::string(k64KiB - 8, 'a') + "\": {}"},
      {"a repeated back reference", "(a*)\\1{1000}x", "\"" + std::string(k64KiB - 8, 'a') + "\": {}"},
      // At every character a comparison that reads up to 4000 characters before it fails.
      {"a back reference tried everywhere", "(a++)\"(?:\\1|.)*+x", backReferenceBait(4000, 15)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_LE(c.text.size(), k64KiB);
    const TextPattern pattern = keyPattern(c.key);
    TextPattern::Budget budget = pattern.budgetFor(c.text);
    EXPECT_EQ(budget.limit(), TextPattern::Limits{}.leastSteps);
    EXPECT_THROW((void)pattern.find(c.text, 0, budget), PatternSearchError);
    EXPECT_TRUE(budget.exhausted());
    EXPECT_EQ(budget.spent(), budget.limit());
  }
}

TEST(TextPattern, PlainPatternsTakeWellUnderAStepAByte) {
  // Long texts get a budget by their length, and a plain key finds what is at their very end.
  for (size_t size : {size_t{64 * 1024}, size_t{4 << 20}}) {
    SCOPED_TRACE(size);
    const std::string text = plainJson(size);
    for (const char* key : {"item", "i[a-z]+m", "it.*?"}) {
      SCOPED_TRACE(key);
      const TextPattern pattern = keyPattern(key);
      TextPattern::Budget budget = pattern.budgetFor(text);
      EXPECT_EQ(budget.limit(), std::max<uint64_t>(TextPattern::Limits{}.leastSteps, 8 * text.size()));
      auto match = pattern.find(text, 0, budget);
      ASSERT_TRUE(match);
      EXPECT_EQ(text.substr(match->begin, 7), "\"item\":");
      EXPECT_LT(budget.spent(), text.size());
    }
  }
}

TEST(TextPattern, AScanFindsEveryMatchOnOneBudget) {
  // A key that matches at every quote: some fourteen thousand searches of one 64 KiB text.
  const TextPattern pattern = keyPattern("|");
  const std::string text = plainJson(64 * 1024);
  TextPattern::Scan scan(pattern, text);
  size_t matches = 0, last = 0;
  while (auto m = scan.next()) {
    EXPECT_GE(m->begin, last);
    last = m->end;
    ++matches;
  }
  EXPECT_EQ(matches, static_cast<size_t>(std::count(text.begin(), text.end(), '"')));
  EXPECT_EQ(scan.next(), std::nullopt) << "a finished scan stays finished";
  EXPECT_LT(scan.budget().spent(), text.size());

  // Invalid UTF-8 makes the engine look for invalid sequences over the rest of the text at every
  // search; those looks are charged, so the same scan ends at the budget.
  const std::string stray = "\xFF" + text;
  TextPattern::Scan invalid(pattern, stray);
  EXPECT_THROW(while (invalid.next()){}, PatternSearchError);
  EXPECT_TRUE(invalid.budget().exhausted());
}

TEST(TextPattern, BracesOfEscapesAreNoRepeatCount) {
  // "\x{7A}" is the letter z, not a repeat seventy times over; charging it as one would make a
  // plain search of a long text fail.
  const std::string text = plainJson(64 * 1024);
  for (const char* key : {"\\x{69}tem", "\\N{U+0069}tem", "\\p{L}tem", "i{1}tem"}) {
    SCOPED_TRACE(key);
    const TextPattern pattern = keyPattern(key);
    TextPattern::Budget budget = pattern.budgetFor(text);
    ASSERT_TRUE(pattern.find(text, 0, budget));
    EXPECT_LT(budget.spent(), text.size());
  }
}

}  // namespace
}  // namespace egg
