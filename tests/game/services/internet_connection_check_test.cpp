// The connectivity check on the real scene against a real server on 127.0.0.1: the no-internet
// panel follows the latest probe, a game over with the server up lets the ads in, game overs
// offline share one game-over probe, and a server that never answers holds up no frame.
#include <gtest/gtest.h>

#include <atomic>

#include "game/flow/level_manager.hpp"
#include "game/gameover/game_over_menu.hpp"
#include "game/services/internet_connection_check.hpp"
#include "tests/support/http_test_server.hpp"
#include "tests/support/service_pacing.hpp"

namespace egg {
namespace {

using test::advanceUntil;
using test::GameHarness;
using test::HttpTestServer;
using Reply = HttpTestServer::Reply;

struct ProbedGame {
  std::atomic<bool> up{true};
  std::atomic<bool> silent{false};
  HttpTestServer server{[this](const std::string&) {
    Reply r{up ? 200 : 500, "ok"};
    r.silent = silent;
    return r;
  }};
  GameHarness h;
  InternetConnectionCheck* check = nullptr;

  explicit ProbedGame(bool serverUp, bool serverSilent = false) {
    up = serverUp;
    silent = serverSilent;
    h.options.settings.values.probeHost = server.hostAndPort();
    h.start().frames(1);
    check = &h.one<InternetConnectionCheck>();
  }
  bool panelShown() const { return check->no_internet->activeSelf(); }
  size_t routinesRunning() { return h.engine().routines.runningOf(check); }
};

TEST(ConnectivityCheck, PanelShowsAfterAFailingProbeAndHidesAfterASucceedingOne) {
  ProbedGame g(false);
  EXPECT_FALSE(g.panelShown());
  EXPECT_TRUE(g.server.targets().empty()) << "the first probe waits 0.3 s";
  ASSERT_TRUE(advanceUntil(g.h, 1.9, [&] { return g.panelShown(); })) << "a refused probe shows the panel";

  g.up = true;
  ASSERT_TRUE(advanceUntil(g.h, 2.1, [&] { return !g.panelShown(); })) << "the next good probe hides it";
  EXPECT_FALSE(InternetConnectionCheck::adsInitialized) << "only a game-over probe lets the ads in";

  g.up = false;
  EXPECT_TRUE(advanceUntil(g.h, 2.1, [&] { return g.panelShown(); }));
}

TEST(ConnectivityCheck, FirstGameOverWithTheServerUpSetsAdsInitializedOncePerEntry) {
  ProbedGame g(true);
  auto& lm = g.h.one<LevelManager>();
  g.h.advance(1);
  EXPECT_FALSE(InternetConnectionCheck::adsInitialized);

  g.h.one<GameOverMenu>().GameOver();
  ASSERT_TRUE(advanceUntil(g.h, 3, [&] { return lm.inGameOverScene; }));
  g.h.frames(1);
  EXPECT_TRUE(g.check->checkingInternet);
  ASSERT_TRUE(advanceUntil(g.h, 5, [] { return InternetConnectionCheck::adsInitialized; }));

  // Leaving the game-over state clears the latch; the next entry starts one probe again.
  lm.inGameOverScene = false;
  g.h.frames(1);
  EXPECT_FALSE(g.check->checkingInternet);
  lm.inGameOverScene = true;
  g.h.frames(1);
  EXPECT_TRUE(g.check->checkingInternet);
  EXPECT_TRUE(InternetConnectionCheck::adsInitialized) << "the flag never turns back";
}

// Offline, each game over used to leave one more loop probing for good. With the panel probes
// stopped, every routine of the component left is a game-over probe.
TEST(ConnectivityCheck, GameOversOfflineShareOneGameOverProbe) {
  ProbedGame g(false);
  auto& lm = g.h.one<LevelManager>();
  g.check->cancelInvoke("CheckRoutineInternet");
  ASSERT_EQ(g.routinesRunning(), 0u);

  for (int entry = 1; entry <= 8; ++entry) {
    SCOPED_TRACE(entry);
    lm.inGameOverScene = true;
    g.h.frames(1);
    EXPECT_TRUE(g.check->checkingInternet) << "every entry is seen";
    EXPECT_EQ(g.routinesRunning(), 1u) << "the first entry starts the probe, later ones leave it to it";
    advanceUntil(g.h, 2.5, [] { return false; });
    lm.inGameOverScene = false;
    g.h.frames(1);
    EXPECT_EQ(g.routinesRunning(), 1u) << "it keeps probing after the game over";
  }
  ASSERT_FALSE(InternetConnectionCheck::adsInitialized);

  // One loop, one request every 2 seconds: five at most in 9 seconds, whatever came before.
  const size_t before = g.server.targets().size();
  advanceUntil(g.h, 9, [] { return false; });
  EXPECT_LE(g.server.targets().size() - before, 5u);
  EXPECT_GE(g.server.targets().size() - before, 2u) << "the one loop still retries";

  g.up = true;
  ASSERT_TRUE(advanceUntil(g.h, 3, [] { return InternetConnectionCheck::adsInitialized; }));
  g.h.frames(1);
  EXPECT_EQ(g.routinesRunning(), 0u) << "the probe ends with its first success";
}

// The probe ends with its object too; the next entry must not take it for still running.
TEST(ConnectivityCheck, AProbeEndedWithItsObjectLetsTheNextEntryStartOne) {
  ProbedGame g(false);
  auto& lm = g.h.one<LevelManager>();
  g.check->cancelInvoke("CheckRoutineInternet");
  lm.inGameOverScene = true;
  g.h.frames(1);
  ASSERT_EQ(g.routinesRunning(), 1u);

  g.check->gameObject().setActive(false);
  EXPECT_EQ(g.routinesRunning(), 0u);
  lm.inGameOverScene = false;
  g.check->gameObject().setActive(true);
  g.h.frames(1);
  lm.inGameOverScene = true;
  g.h.frames(1);
  EXPECT_EQ(g.routinesRunning(), 1u);
}

TEST(ConnectivityCheck, ServerThatNeverAnswersHoldsUpNoFrame) {
  ProbedGame g(true, true);
  auto& lm = g.h.one<LevelManager>();
  lm.inGameOverScene = true;  // a game-over probe waits on the same silent host
  const long frames = g.h.run->frames();
  // The first probe began at 0.3 s; with nothing received it is given up 10 s later.
  advanceUntil(g.h, 10.1, [] { return false; });
  EXPECT_GE(g.h.run->frames() - frames, 600) << "every frame ran while the requests hung";
  EXPECT_FALSE(g.panelShown());
  ASSERT_TRUE(advanceUntil(g.h, 0.3, [&] { return g.panelShown(); }));
  EXPECT_GT(g.h.run->clock(), 10.2) << "given up about 10 s after the first probe began";
  EXPECT_FALSE(InternetConnectionCheck::adsInitialized);
  EXPECT_GE(g.server.openConnections(), 1) << "the probes are still waiting on the server";
}

}  // namespace
}  // namespace egg
