// The video-ad button's note on the real scene: a press that brings no advertisement says so for
// a few seconds; a press that brings one shows no note, whether or not a game-over connection
// check has run yet.
#include "game/hud/no_ad_note.hpp"

#include <gtest/gtest.h>

#include "game/player/golde_egg_counter.hpp"
#include "game/services/ad_manager.hpp"
#include "game/services/internet_connection_check.hpp"
#include "platform/core/game_object.hpp"
#include "platform/ui/ui_pointer.hpp"
#include "platform/ui/ui_widgets.hpp"
#include "tests/support/game_harness.hpp"
#include "tests/support/http_test_server.hpp"
#include "tests/support/service_pacing.hpp"

namespace egg {
namespace {

using test::advanceUntil;
using test::GameHarness;
using test::HttpTestServer;

struct AdButtonScene {
  GameHarness h;
  explicit AdButtonScene(const std::string& probeHost = "") {
    h.options.settings.values.probeHost = probeHost;
    h.start().frames(1);
  }
  ~AdButtonScene() { InternetConnectionCheck::adsInitialized = false; }
  GameObject& note() { return *h.scene().findByPath("Canvas/VideoAdsButton/NoAdText"); }
  LocalAdService& service() { return h.run->session().ads(); }
  void press() {
    std::string why;
    ASSERT_TRUE(uiClickObject(h.scene(), "Canvas/VideoAdsButton", &why)) << why;
  }
};

TEST(NoAdNote, OfflinePressSaysNoAdIsAvailableForAWhile) {
  AdButtonScene s;
  s.h.advance(1.0);
  EXPECT_FALSE(s.note().activeInHierarchy());
  s.press();
  s.h.frames(1);  // the service turns the show down between frames
  ASSERT_TRUE(s.note().activeInHierarchy());
  EXPECT_EQ(s.note().getComponent<Text>()->text, "NO AD AVAILABLE");
  s.h.advance(NoAdNote::kShowSeconds - 0.5);
  EXPECT_TRUE(s.note().activeInHierarchy());
  s.press();  // a second refused press starts the time again
  s.h.advance(NoAdNote::kShowSeconds - 0.5);
  EXPECT_TRUE(s.note().activeInHierarchy());
  s.h.advance(1.0);
  EXPECT_FALSE(s.note().activeInHierarchy());
}

struct OnlineAdButton : ::testing::Test {
  HttpTestServer server{[](const std::string&) { return HttpTestServer::Reply{200, "ok"}; }};
  AdButtonScene s{server.hostAndPort()};
  AdManager& ads = s.h.one<AdManager>();

  bool rewardLoaded() { return s.service().isLoaded(ads.zoneId); }
  void watchOne() {
    s.press();
    ASSERT_TRUE(s.service().showing());
    s.h.advance(LocalAdService::kAdSeconds + 0.05);
    ASSERT_FALSE(s.service().showing());
  }
};

// On the menu of a fresh launch no game-over check has run, yet the advertisement plays: the
// player must not read "no ad" under the panel that grants the egg.
TEST_F(OnlineAdButton, AnAdThatPlaysBeforeAnyGameOverShowsNoNote) {
  ASSERT_TRUE(advanceUntil(s.h, 3, [&] { return rewardLoaded(); }));
  ASSERT_FALSE(InternetConnectionCheck::adsInitialized);
  const int eggs = s.h.one<GoldeEggCounter>().eggs();
  watchOne();
  s.h.frames(1);
  EXPECT_EQ(s.h.one<GoldeEggCounter>().eggs(), eggs + 1);
  EXPECT_TRUE(ads.ExtraEggText->activeInHierarchy());
  EXPECT_FALSE(s.note().activeInHierarchy());
}

// Right after an advertisement the unit is fetched again; a press in that moment gets nothing,
// and the note says so even once the ads are let in.
TEST_F(OnlineAdButton, APressWhileTheUnitIsStillLoadingSaysSo) {
  ASSERT_TRUE(advanceUntil(s.h, 3, [&] { return rewardLoaded(); }));
  InternetConnectionCheck::adsInitialized = true;
  watchOne();
  ads.CloseRewardPanel();
  ASSERT_FALSE(rewardLoaded());
  s.press();
  s.h.frames(1);
  EXPECT_FALSE(s.service().showing());
  EXPECT_TRUE(s.note().activeInHierarchy());
  ASSERT_TRUE(advanceUntil(s.h, 3, [&] { return rewardLoaded() && !s.note().activeInHierarchy(); }));
  watchOne();  // once the unit is back, a press plays again and brings no note
  s.h.frames(1);
  EXPECT_FALSE(s.note().activeInHierarchy());
}

}  // namespace
}  // namespace egg
