// The request component: one GET of its scene-data address at start, waited for across frames,
// and nothing sent at all when the run blanks scene addresses.
#include "game/services/json_formatter.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "game/game_components.hpp"
#include "platform/app/settings.hpp"
#include "platform/core/log.hpp"
#include "platform/data/scene_loader.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/scene_loading.hpp"
#include "platform/net/web_requests.hpp"
#include "tests/support/game_harness.hpp"
#include "tests/support/http_test_server.hpp"

namespace egg {
namespace {

using test::HttpTestServer;

std::string sceneWithLink(const std::string& link) {
  return R"({"objects": [{"name": "Formatter", "components": [{"type": "JSONFormatter", "JSONLink": ")" + link +
         R"("}]}]})";
}

bool logged(const std::string& text) {
  for (auto& l : Log::instance().lines())
    if (l.find(text) != std::string::npos) return true;
  return false;
}

class JSONFormatterTest : public ::testing::Test {
protected:
  void SetUp() override {
    registerGameComponents();
    Log::instance().clearKept();
    // Polled where the session polls: first thing in each frame.
    engine.inputPhase = [this](Engine&) { web.poll(); };
  }
  void load(const std::string& link) { loadScene(engine, parseSceneText(sceneWithLink(link), "formatter.json")); }
  JSONFormatter& formatter() { return *engine.scene.find<JSONFormatter>(); }
  // Frames until the component's request is done; a guard keeps a fault from hanging the suite.
  int framesUntilDone() {
    int frames = 0;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!formatter().request()->done() && std::chrono::steady_clock::now() < giveUp) {
      engine.frame(1.0 / 60);
      ++frames;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return frames;
  }

  Engine engine;
  WebRequests web;
  bool wired = (engine.wireWeb(web), true);
};

TEST_F(JSONFormatterTest, FetchesItsAddressOnceAtStartAndSurvivesSceneLoads) {
  HttpTestServer server([](const std::string&) { return HttpTestServer::Reply{200, R"({"reward": {"coins": 5}})"}; });
  load(server.url("/reward.json"));
  engine.frame(1.0 / 60);
  ASSERT_NE(formatter().request(), nullptr) << "the start hook starts the request";
  EXPECT_GT(framesUntilDone(), 0) << "the answer arrives in a later frame";
  EXPECT_EQ(formatter().request()->text(), R"({"reward": {"coins": 5}})");
  EXPECT_EQ(formatter().request()->error(), "");

  loadScene(engine, parseSceneText(R"({"objects": [{"name": "Other"}]})", "other.json"));
  for (int i = 0; i < 3; ++i) engine.frame(1.0 / 60);
  ASSERT_NE(engine.scene.find<JSONFormatter>(), nullptr);
  EXPECT_EQ(server.targets(), std::vector<std::string>{"/reward.json"}) << "one request, none after a load";
  EXPECT_FALSE(logged("JSONFormatter"));
}

TEST_F(JSONFormatterTest, FailedRequestIsLoggedWithItsAddress) {
  test::RefusingPort port;
  const std::string url = "http://127.0.0.1:" + std::to_string(port.port()) + "/reward.json";
  load(url);
  engine.frame(1.0 / 60);
  framesUntilDone();
  engine.frame(1.0 / 60);  // the routine sees the finished request in the frame after the poll at the latest
  EXPECT_NE(formatter().request()->error(), "");
  EXPECT_TRUE(logged("JSONFormatter: " + url + ": ")) << "the address and the reason";
}

TEST_F(JSONFormatterTest, BlankedSceneAddressesSendNothing) {
  HttpTestServer server([](const std::string&) { return HttpTestServer::Reply{200, "{}"}; });
  web.useSceneAddresses = false;
  load(server.url("/reward.json"));
  engine.frame(1.0 / 60);
  ASSERT_NE(formatter().request(), nullptr);
  EXPECT_TRUE(formatter().request()->done()) << "fails at once";
  EXPECT_EQ(formatter().request()->error(), "no address given");
  for (int i = 0; i < 5; ++i) engine.frame(1.0 / 60);
  EXPECT_TRUE(server.targets().empty());
  EXPECT_FALSE(logged("JSONFormatter")) << "an address left blank on purpose is no news";
}

// Without an address of its own in the scene data, the component asks the settings' JSON link,
// which a headless run leaves empty unless it is named.
TEST_F(JSONFormatterTest, WithoutASceneAddressTheSettingsNameIt) {
  HttpTestServer server([](const std::string&) { return HttpTestServer::Reply{200, R"({"reward": {}})"}; });
  struct Case {
    const char* what;
    std::string link;
    bool sent;
  };
  for (const Case& c : {Case{"named", server.url("/from-settings.json"), true}, Case{"left empty", "", false}}) {
    SCOPED_TRACE(c.what);
    Engine e;
    WebRequests w;
    w.useSceneAddresses = false;  // as in a headless run: scene addresses read as blank
    e.wireWeb(w);
    Settings settings;
    settings.jsonLink = c.link;
    e.wireSettings(settings);
    e.inputPhase = [&w](Engine&) { w.poll(); };
    loadScene(e,
              parseSceneText(R"({"objects": [{"name": "F", "components": [{"type": "JSONFormatter"}]}]})", "f.json"));
    e.frame(1.0 / 60);
    const JSONFormatter* f = e.scene.find<JSONFormatter>();
    ASSERT_NE(f, nullptr);
    ASSERT_NE(f->request(), nullptr);
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!f->request()->done() && std::chrono::steady_clock::now() < giveUp) {
      e.frame(1.0 / 60);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(f->request()->error(), c.sent ? "" : "no address given");
    if (c.sent) {
      EXPECT_EQ(f->request()->text(), R"({"reward": {}})");
    }
  }
  EXPECT_EQ(server.targets(), std::vector<std::string>{"/from-settings.json"}) << "one request, only when named";
  EXPECT_FALSE(logged("JSONFormatter"));
}

// The shipped game scene holds the component: a headless run makes its one request only when
// the link is named.
TEST(JSONFormatterInTheGame, HeadlessGameFetchesTheLinkOnlyWhenNamed) {
  HttpTestServer server([](const std::string&) { return HttpTestServer::Reply{200, "{}"}; });
  for (bool named : {false, true}) {
    SCOPED_TRACE(named ? "named" : "not named");
    test::GameHarness h;
    if (named) h.options.settings.values.jsonLink = server.url("/game.json");
    h.start();
    ASSERT_EQ(h.scene().findAll<JSONFormatter>().size(), 1u);
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    h.frames(2);
    const JSONFormatter& f = h.one<JSONFormatter>();
    ASSERT_NE(f.request(), nullptr);
    while (!f.request()->done() && std::chrono::steady_clock::now() < giveUp) {
      h.frames(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(f.request()->error(), named ? "" : "no address given");
  }
  EXPECT_EQ(server.targets(), std::vector<std::string>{"/game.json"});
}

}  // namespace
}  // namespace egg
