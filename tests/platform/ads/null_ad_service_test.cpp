// The ad service of an engine that has none: it fails every call as a service that could not
// start, answers only on the next advance, and never covers the screen.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ads/null_ad_service.hpp"
#include "tests/support/ad_recorder.hpp"

namespace egg {
namespace {

using Lines = std::vector<std::string>;

TEST(NullAdService, EveryCallFailsOnTheNextAdvance) {
  NullAdService ads;
  test::AdRecorder r;
  auto life = std::make_shared<char>(0);
  ads.initialize("eggspire-android", false, &r, life);
  ads.load("rewardedVideo", &r, life);
  ads.show("rewardedVideo", &r, life);
  ads.show("video", nullptr, life);  // nobody to answer
  EXPECT_TRUE(r.heard.empty()) << "answers come between frames, never inside a call";
  EXPECT_FALSE(ads.showing());

  EXPECT_FALSE(ads.advance(1.0 / 60)) << "nothing ever covers the screen";
  EXPECT_EQ(r.heard, (Lines{"init failed UNKNOWN", "load failed rewardedVideo INITIALIZE_FAILED",
                            "show failed rewardedVideo NOT_INITIALIZED"}));
  EXPECT_FALSE(ads.advance(1.0 / 60));
  EXPECT_EQ(r.heard.size(), 3u) << "each call is answered once";
  EXPECT_FALSE(ads.name().empty());
}

TEST(NullAdService, AnswersToAGoneListenerAreDropped) {
  NullAdService ads;
  test::AdRecorder kept;
  auto keptLife = std::make_shared<char>(0);
  auto gone = std::make_unique<test::AdRecorder>();
  auto goneLife = std::make_shared<char>(0);
  ads.load("video", gone.get(), goneLife);
  ads.load("video", &kept, keptLife);
  goneLife.reset();
  gone.reset();
  ads.advance(0);
  EXPECT_EQ(kept.heard, (Lines{"load failed video INITIALIZE_FAILED"}));
}

}  // namespace
}  // namespace egg
