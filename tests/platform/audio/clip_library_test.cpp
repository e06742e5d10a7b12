/*
 * Checks that a clip library runs a registered recipe once, on the first request or from its
 * background worker, and then hands the same clip to whoever asks. The fixture registers five
 * recipes under fixed names, each tied to its own run counter, so a test can tell a clip that was
 * made from one that was shared. Tests that start the worker end its future before they count on
 * all clips being made.
 */
#include "platform/audio/clip_library.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <string>
#include <vector>

namespace egg {
namespace {

// A recipe that counts its runs; its samples depend on the seed alone.
struct CountedRecipe {
  float seed;
  std::atomic<int>* runs;
  std::vector<float> operator()() const {
    ++*runs;
    std::vector<float> s(64);
    // Steps from 0 to 6/7 of the seed, so each seed gives its own samples.
    for (std::size_t i = 0; i < s.size(); ++i) s[i] = seed * static_cast<float>(i % 7) / 7.0f;
    return s;
  }
};

struct ClipLibrary_ : ::testing::Test {
  static constexpr int kCount = 5;
  const char* names[kCount] = {"alpha", "beta", "gamma", "delta", "epsilon"};
  // Atomic because the worker and the test thread may both run recipes. Declared before the
  // library, so the counters outlive the recipes that point at them.
  std::atomic<int> runs[kCount] = {};
  ClipLibrary library;

  void SetUp() override {
    for (int i = 0; i < kCount; ++i) library.add(names[i], CountedRecipe{0.1f * (i + 1), &runs[i]});
  }
};

TEST_F(ClipLibrary_, MakesEachClipOnceUnderItsNameAndSharesIt) {
  for (int i = 0; i < kCount; ++i) {
    SCOPED_TRACE(names[i]);
    const ClipPtr clip = library.get(names[i]);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->name(), names[i]);
    std::atomic<int> scratch = 0;
    // The expected samples come from a direct run of the recipe, counted in scratch so that
    // runs[i] shows the library's runs alone.
    EXPECT_EQ(clip->pcm(), AudioClip("", CountedRecipe{0.1f * (i + 1), &scratch}()).pcm());
    EXPECT_EQ(library.get(names[i]), clip) << "made once, then shared";
    EXPECT_EQ(runs[i], 1);
  }
  EXPECT_EQ(library.names(), (std::vector<std::string>(names, names + kCount))) << "registration order";
}

TEST_F(ClipLibrary_, NamesNeverRegisteredGiveNothingAndMakeNothing) {
  for (const char* unknown : {"", "Alpha", "alpha ", "zeta"}) {
    SCOPED_TRACE(unknown);
    EXPECT_EQ(library.get(unknown), nullptr);
  }
  for (const std::atomic<int>& r : runs) EXPECT_EQ(r, 0);
}

TEST_F(ClipLibrary_, RegisteringANameAgainKeepsTheFirstRecipe) {
  const ClipPtr before = library.get("beta");
  std::atomic<int> otherRuns = 0;
  // Beta has been made by now and gamma has not: a second recipe is refused either way.
  EXPECT_FALSE(library.add("beta", CountedRecipe{9.0f, &otherRuns}));
  EXPECT_FALSE(library.add("gamma", CountedRecipe{9.0f, &otherRuns}));
  EXPECT_EQ(library.get("beta"), before);
  // Gamma's seed is 0.3, so sample 1 is 0.3 / 7, about 0.043; the refused recipe would have asked
  // for 9 / 7.
  EXPECT_NEAR(library.get("gamma")->sample(1), 0.3f / 7.0f, 0.5f / AudioClip::kFullScale);
  EXPECT_EQ(otherRuns, 0);
  EXPECT_EQ(library.names().size(), static_cast<std::size_t>(kCount));
}

TEST_F(ClipLibrary_, TwoLibrariesWithTheSameRecipesMakeTheSameSamples) {
  // Stands in for two runs of the program: nothing but the recipe decides the samples.
  std::atomic<int> otherRuns[kCount] = {};
  ClipLibrary other;
  for (int i = kCount; i-- > 0;) other.add(names[i], CountedRecipe{0.1f * (i + 1), &otherRuns[i]});
  for (const char* n : names) {
    SCOPED_TRACE(n);
    EXPECT_NE(other.get(n), library.get(n));
    EXPECT_EQ(other.get(n)->pcm(), library.get(n)->pcm());
  }
}

TEST_F(ClipLibrary_, MadeInTheBackgroundTheyAreStillMadeOnceForEveryCaller) {
  // The game asks for clips while the worker is making them, from the other end of the library.
  std::future<void> made = library.makeAllInBackground();
  std::vector<ClipPtr> asked(kCount);
  for (int i = kCount; i-- > 0;) asked[i] = library.get(names[i]);
  made.get();
  for (int i = 0; i < kCount; ++i) {
    SCOPED_TRACE(names[i]);
    ASSERT_NE(asked[i], nullptr);
    EXPECT_EQ(asked[i]->name(), names[i]);
    EXPECT_EQ(library.get(names[i]), asked[i]) << "one clip, whoever asked first";
    EXPECT_EQ(runs[i], 1);
  }
}

TEST_F(ClipLibrary_, WhileTheWorkerIsBusyOtherClipsAreMadeByTheirCaller) {
  // The worker starts on a clip that holds it until the test lets go: a get() of any other clip
  // that waited for the worker would never return.
  std::promise<void> started, release;
  std::future<void> hasStarted = started.get_future();
  std::shared_future<void> released = release.get_future().share();
  ClipLibrary held;
  held.add("slow", [&started, released] {
    started.set_value();
    released.wait();
    return std::vector<float>(8, 0.5f);
  });
  std::atomic<int> quickRuns = 0;
  held.add("quick", CountedRecipe{1.0f, &quickRuns});

  std::future<void> made = held.makeAllInBackground();
  // Without this wait the caller could ask for quick before the worker was held in slow, and the
  // test would prove nothing.
  hasStarted.wait();
  const ClipPtr quick = held.get("quick");
  ASSERT_NE(quick, nullptr);
  EXPECT_EQ(quickRuns, 1);
  // Must come before made.get(), which would otherwise wait for a recipe that waits for this.
  release.set_value();
  made.get();
  EXPECT_EQ(held.get("quick"), quick) << "the worker took the clip its caller made";
  EXPECT_EQ(quickRuns, 1);
  EXPECT_EQ(held.get("slow")->frames(), 8u);
}

TEST_F(ClipLibrary_, TheWorkersFutureWaitsForEveryClipWhenDropped) {
  { std::future<void> dropped = library.makeAllInBackground(); }
  // Read with no further wait: the future's destructor itself has to block, as one from std::async
  // does.
  for (int i = 0; i < kCount; ++i) EXPECT_EQ(runs[i], 1) << names[i];
}

}  // namespace
}  // namespace egg
