// The local ad service on its own: units fetched from a real server on 127.0.0.1, the player's
// own taps on the advertisement's stage, and the answers it refuses or drops.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "platform/app/settings.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/local_ad_service.hpp"
#include "platform/net/web_requests.hpp"
#include "platform/ui/ui_pointer.hpp"
#include "tests/support/ad_recorder.hpp"
#include "tests/support/http_test_server.hpp"

namespace egg {
namespace {

using test::HttpTestServer;
using Recorder = test::AdRecorder;

// Runs the ad service against a local HTTP server and a real Engine, with a recorder noting the
// answers as text lines. Calls such as show and load return without an answer; the answers arrive
// while tick() calls advance(). Member order matters: the web layer is wired into the game before
// the service is built from that game, and the constructor body then adds the settings with the
// server's address.
struct Service {
  HttpTestServer server{[](const std::string&) { return HttpTestServer::Reply{200, "ok"}; }};
  Engine game;
  WebRequests web;
  bool wired = (game.wireWeb(web), true);
  Settings settings;
  LocalAdService ads{game, AdScript::Player};
  Recorder r;
  std::shared_ptr<char> life = std::make_shared<char>(0);

  Service() {
    settings.probeHost = server.hostAndPort();
    game.wireSettings(settings);
  }
  // Game frames between the service's steps, as the frame driver runs them.
  void tick(double dt = 1.0 / 60.0) {
    // When advance() returns true the game frame is skipped, which is how game time stands still
    // during an advertisement.
    if (!ads.advance(dt)) game.frame(dt);
  }
  bool tickUntil(const std::string& line, double maxSeconds) {
    // The limit counts ticked time, so 3 allows about 180 ticks; the real 1 ms sleep in each gives
    // the server time to answer.
    for (double t = 0; t < maxSeconds; t += 1.0 / 60.0) {
      for (auto& h : r.heard)
        if (h == line) return true;
      tick();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }
};

TEST(LocalAdService, PlayerSkipsOrClicksThroughTheStage) {
  Service s;
  s.ads.show("unit", &s.r, s.life);
  s.ads.initialize("game", false, &s.r, s.life);
  EXPECT_TRUE(s.r.heard.empty()) << "answers come between frames, never inside a call";
  s.tick();
  // Both answers come in one tick, in call order: the early show is refused even though initialize
  // followed before the tick.
  EXPECT_EQ(s.r.heard, (std::vector<std::string>{"show failed unit NOT_INITIALIZED", "init"}));

  s.ads.show("unit", &s.r, s.life);
  s.ads.load("unit", &s.r, s.life);
  ASSERT_TRUE(s.tickUntil("loaded unit", 3));
  EXPECT_EQ(s.r.heard[2], "show failed unit NOT_READY");

  s.ads.show("unit", &s.r, s.life);
  // The second show is refused without disturbing the first, which keeps its stage.
  s.ads.show("unit", &s.r, s.life);
  ASSERT_NE(s.ads.stage(), nullptr);
  s.tick();
  EXPECT_EQ(s.r.heard.back(), "show failed unit ALREADY_SHOWING");
  EXPECT_TRUE(s.ads.showing());
  EXPECT_FALSE(s.ads.isLoaded("unit")) << "a shown unit has to be loaded again";

  const double gameTime = s.game.time.time;
  ASSERT_TRUE(uiClickObject(s.ads.stage()->scene, "Advertisement"));  // the advertisement itself
  s.tick();
  EXPECT_EQ(s.r.heard.back(), "click unit");
  EXPECT_TRUE(s.ads.showing());
  EXPECT_EQ(s.game.time.time, gameTime) << "the game is suspended while the advertisement shows";
  ASSERT_TRUE(uiClickObject(s.ads.stage()->scene, LocalAdService::kSkipPath));
  s.tick();
  EXPECT_EQ(s.r.heard.back(), "complete unit SKIPPED");
  EXPECT_FALSE(s.ads.showing());
  EXPECT_EQ(s.ads.stage(), nullptr);
  EXPECT_GT(s.game.time.time, gameTime) << "the frame in which it ended runs";
}

TEST(LocalAdService, AnswersToAGoneListenerAreDropped) {
  Service s;
  s.ads.initialize("", false, &s.r, s.life);
  s.tick();
  EXPECT_EQ(s.r.heard, (std::vector<std::string>{"init failed INVALID_ARGUMENT"}));
  s.ads.initialize("game", false, &s.r, s.life);
  auto gone = std::make_unique<Recorder>();
  auto goneLife = std::make_shared<char>(0);
  s.ads.load("unit", gone.get(), goneLife);
  // The token goes before the recorder, so it is never alive while its listener is already gone.
  goneLife.reset();
  gone.reset();
  // Loading the same unit for a live listener shows that the dropped answer does not block later
  // ones.
  s.ads.load("unit", &s.r, s.life);
  EXPECT_TRUE(s.tickUntil("loaded unit", 3));
}

}  // namespace
}  // namespace egg
