// Rewarded ads on the real scene, with the local ad service fetching its units from a real
// server on 127.0.0.1 and the headless runner scripting how each advertisement ends.
#include <gtest/gtest.h>

#include <algorithm>

#include "game/gameover/game_over_menu.hpp"
#include "game/player/golde_egg_counter.hpp"
#include "game/services/ad_manager.hpp"
#include "game/services/internet_connection_check.hpp"
#include "platform/core/log.hpp"
#include "platform/ui/ui_pointer.hpp"
#include "tests/support/http_test_server.hpp"
#include "tests/support/service_pacing.hpp"

namespace egg {
namespace {

using test::advanceUntil;
using test::GameHarness;
using test::HttpTestServer;

// Plays rewarded advertisements from the game-over menu and checks what each ending does to the
// egg count, the reward panel and the cooldown. AdGame starts a game with a scripted ending. Its
// reachReady must run before pressReward: it waits for the units, ends the game and waits until
// the ads are let in. The tests then advance the clock past the end of the ad and read the outcome
// from AdManager, the counter and the log. The last test runs without a host and so without
// AdGame.
constexpr const char* kRewardButton = "Canvas/VideoAdsButton";

// The server is declared before the harness so that it is up when the constructor reads its
// address, and it is destroyed only after the game that sends requests to it.
struct AdGame {
  HttpTestServer server{[](const std::string&) { return HttpTestServer::Reply{200, "ok"}; }};
  GameHarness h{1.0 / 30.0};  // two minutes of cooldown in fewer frames
  AdManager* ads = nullptr;
  GameOverMenu* menu = nullptr;
  GoldeEggCounter* eggs = nullptr;

  // Host and script must be in the options before h.start() builds the game. The three pointers
  // refer to components of the running scene and are not owned here.
  explicit AdGame(AdScript script) {
    h.options.settings.values.probeHost = server.hostAndPort();
    h.options.adScript = script;
    h.start().frames(1);
    ads = &h.one<AdManager>();
    menu = &h.one<GameOverMenu>();
    eggs = &h.one<GoldeEggCounter>();
  }
  LocalAdService& service() { return h.run->session().ads(); }
  bool unitsLoaded() { return service().isLoaded(ads->zoneId) && service().isLoaded(ads->interstitialId); }

  // Game over, the probe lets the ads in and both units arrive.
  void reachReady() {
    // Waiting for the units before the game over shows that loaded units alone do not make the
    // button ready.
    ASSERT_TRUE(advanceUntil(h, 3, [&] { return unitsLoaded(); }));
    EXPECT_FALSE(ads->getFreeEggText->activeSelf()) << "no ready state before a game-over probe succeeded";
    menu->GameOver();
    ASSERT_TRUE(advanceUntil(h, 6, [] { return InternetConnectionCheck::adsInitialized; }));
    // Brings game time up to at least 2.5 s: at 1.8 s it advances 0.7 s, at 4 s it advances
    // nothing.
    h.advance(2.5 - std::min(2.5, h.engine().time.time));  // the panel has come in
    // The advance above can be zero, so this frame gives the components a chance to react to
    // adsInitialized, which may have just been set.
    h.frames(1);
  }
  void pressReward() {
    // Clicks through the UI by object path instead of calling AdManager, so a button that cannot
    // be pressed fails the test with the reason.
    std::string why;
    ASSERT_TRUE(uiClickObject(h.engine().scene, kRewardButton, &why)) << why;
  }
  bool logged(const std::string& line) const {
    const auto& lines = Log::instance().lines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
};

TEST(Ads, CompletedRewardedAdGrantsOneEggShowsThePanelAndStartsTheCooldown) {
  AdGame g(AdScript::Completed);
  g.reachReady();
  AdManager& a = *g.ads;
  EXPECT_TRUE(a.eggRewardButton->interactable);
  EXPECT_TRUE(a.getFreeEggText->activeSelf());
  EXPECT_EQ(a.cooldownText->text, "");
  const int before = g.eggs->eggs();

  g.pressReward();
  ASSERT_TRUE(g.service().showing());
  // Suspended: no game frame and no game time while the advertisement is on screen.
  const double gameTime = g.h.engine().time.time;
  const uint64_t gameFrames = g.h.engine().time.frame;
  const float continueLeft = g.menu->continueTimeLeft();
  g.h.advance(LocalAdService::kAdSeconds - 1);
  EXPECT_TRUE(g.service().showing());
  EXPECT_EQ(g.h.engine().time.time, gameTime);
  EXPECT_EQ(g.h.engine().time.frame, gameFrames);
  EXPECT_EQ(g.menu->continueTimeLeft(), continueLeft) << "the continue timer does not run out behind an ad";
  EXPECT_EQ(g.eggs->eggs(), before);

  g.h.advance(1.05);
  ASSERT_FALSE(g.service().showing());
  EXPECT_EQ(g.eggs->eggs(), before + 1);
  EXPECT_TRUE(g.logged(g.service().name() + " Rewarded Ad Completed"));
  EXPECT_TRUE(a.EggRewardPanel->activeSelf());
  EXPECT_TRUE(a.ExtraEggText->activeSelf());
  EXPECT_TRUE(a.rewardBackPanel->activeSelf());
  EXPECT_FALSE(a.NonExtraEggText->activeSelf());
  EXPECT_TRUE(a.countdownWorking);
  // The end is set on the game clock, which stood still during the ad, so the length of the ad
  // does not shorten the 120 s.
  EXPECT_NEAR(a.cooldownEndsAt(), gameTime + 120, 0.1);
  EXPECT_FALSE(a.getFreeEggText->activeSelf());
  // The seconds left are cut to a whole number: just after the start a little under 120 s remain,
  // shown as 119.
  EXPECT_EQ(a.cooldownText->text, "NEXT REWARD\n IN \b119 \n SECONDS");
  EXPECT_TRUE(a.eggRewardButton->interactable) << "the button stays pressable during the cooldown";

  // Only the shown unit is fetched again.
  EXPECT_TRUE(g.service().isLoaded(a.interstitialId));
  EXPECT_TRUE(advanceUntil(g.h, 2, [&] { return g.service().isLoaded(a.zoneId); }));

  // The fetch above takes game time by the machine's speed: step to a known point on the clock.
  g.h.advance(a.cooldownEndsAt() - 59.5 - g.h.engine().time.time);
  // 59.5 s left shows as 59. The half second keeps the check away from the moment the number
  // changes, and the next 60 s end 0.5 s past the cooldown.
  EXPECT_EQ(a.cooldownText->text, "NEXT REWARD\n IN \b59 \n SECONDS");
  g.h.advance(60);
  EXPECT_FALSE(a.countdownWorking);
  EXPECT_EQ(a.cooldownText->text, "");
  EXPECT_TRUE(a.getFreeEggText->activeSelf()) << "ready again once the clock passed the end";

  a.CloseRewardPanel();
  EXPECT_FALSE(a.EggRewardPanel->activeSelf());
  EXPECT_FALSE(a.ExtraEggText->activeSelf());
  EXPECT_FALSE(a.rewardBackPanel->activeSelf());
}

TEST(Ads, AnAdThatIsNotWatchedToTheEndGrantsNothing) {
  struct Case {
    AdScript script;
    const char* message;  // the panel's message, or null for no panel
  } cases[] = {
      {AdScript::Skipped, "NonExtraEggText"}, {AdScript::Unknown, "VideoFailedText"}, {AdScript::Fail, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message ? c.message : "show failure");
    AdGame g(c.script);
    g.reachReady();
    const int before = g.eggs->eggs();
    g.pressReward();
    if (c.message) {
      EXPECT_TRUE(g.service().showing());
      // The extra 0.05 s is longer than one frame of 1/30 s, so the game gets a frame to handle
      // the result.
      g.h.advance(LocalAdService::kScriptedEndAt + 0.05);
    } else {
      EXPECT_FALSE(g.service().showing());
      g.h.frames(1);
    }
    EXPECT_FALSE(g.service().showing());
    EXPECT_EQ(g.eggs->eggs(), before);
    EXPECT_FALSE(g.ads->countdownWorking);
    EXPECT_FALSE(g.ads->ExtraEggText->activeSelf());
    GameObject* message = c.message ? g.h.scene().findByPath(std::string("Canvas/EggRewardPanel/") + c.message)
                                    : nullptr;
    // One comparison covers both directions: the panel is open when a message is expected and
    // closed after a show failure.
    EXPECT_EQ(g.ads->EggRewardPanel->activeSelf(), message != nullptr);
    if (message) {
      EXPECT_TRUE(message->activeSelf());
    } else {
      EXPECT_TRUE(g.logged(
          "Error showing Ad Unit Rewarded_Android: VIDEO_PLAYER_ERROR - the advertisement could not be played"));
    }
  }
}

TEST(Ads, WithoutAHostNoUnitLoadsAndTheButtonIsNeverMadeReady) {
  GameHarness h;  // headless: no probe host
  h.start().frames(1);
  auto& a = h.one<AdManager>();
  h.one<GameOverMenu>().GameOver();
  h.advance(5);
  // The flag is static and the tests above set it to true, so in a shared process it is false here
  // only if a new game resets it.
  EXPECT_FALSE(InternetConnectionCheck::adsInitialized);
  EXPECT_FALSE(a.getFreeEggText->activeSelf());
  const auto& lines = Log::instance().lines();
  EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                         [](const std::string& l) {
                           return l.rfind("Error loading Ad Unit: Rewarded_Android - NO_CONNECTION", 0) == 0;
                         }),
            lines.end());
  // A completion arriving anyway starts the cooldown, which the first frame cancels.
  a.OnAdShowComplete("Rewarded_Android", ShowCompletionState::Completed);
  // The completion starts the cooldown whether or not the ads were let in; that condition is
  // applied in the following frame.
  EXPECT_TRUE(a.countdownWorking);
  h.frames(1);
  EXPECT_FALSE(a.countdownWorking) << "a cooldown without the ads let in is cancelled";
}

}  // namespace
}  // namespace egg
