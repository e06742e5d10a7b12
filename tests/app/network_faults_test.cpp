// The whole game against hostile servers on 127.0.0.1, as its probe host: one that refuses, one
// that stays silent, one that sends a byte a second, one that never ends its answer, one that
// answers garbage and ones that redirect elsewhere. No frame may wait on any of them, and the
// game must quit at once with their requests still in flight.
//
// Frames run on the virtual clock. That no frame waits on the network is shown by structure, not
// by timing: a server that never answers lets no waiting frame finish, so every frame counted
// while its request is outstanding is a frame that did not wait.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "game/services/internet_connection_check.hpp"
#include "platform/core/log.hpp"
#include "platform/net/web_service.hpp"
#include "tests/support/http_test_server.hpp"
#include "tests/support/service_pacing.hpp"

namespace egg {
namespace {

using test::advanceUntil;
using test::GameHarness;
using test::HttpTestServer;
using Reply = HttpTestServer::Reply;
using namespace std::chrono_literals;

enum class Kind { Refusing, Silent, OneByteASecond, Endless, Malformed, RedirectToHost, RedirectToScheme };

struct Fault {
  const char* name;
  Kind kind;
  bool holds;         // its requests stay outstanding for as long as the test runs frames
  const char* error;  // part of a finished request's error text
};

// The server of one fault, and a second one that a redirect points at.
class HostileServer {
public:
  explicit HostileServer(Kind kind) : kind_(kind) {
    if (kind == Kind::Refusing) {
      refusing_ = std::make_unique<test::RefusingPort>();
      return;
    }
    server_ = std::make_unique<HttpTestServer>([this](const std::string&) { return reply(); });
  }
  std::string host() const { return "127.0.0.1:" + std::to_string(refusing_ ? refusing_->port() : server_->port()); }
  size_t requestsSeen() const { return server_ ? server_->targets().size() : 0; }
  size_t bytesSent() const { return server_ ? server_->bytesSent() : 0; }
  int openConnections() const { return server_ ? server_->openConnections() : 0; }
  const HttpTestServer& elsewhere() const { return elsewhere_; }

private:
  Reply reply() const {
    Reply r{200, "ok"};
    switch (kind_) {
      case Kind::Refusing: break;
      case Kind::Silent: r.silent = true; break;
      case Kind::OneByteASecond: r.trickle = 1s; break;
      case Kind::Endless:
        r.body.assign(4096, 'e');
        r.endless = true;
        break;
      case Kind::Malformed: r.raw = "HTTP/1.1 abc Mangled\r\nContent-Length: x\r\n\r\nhello"; break;
      case Kind::RedirectToHost:
        r.status = 302;
        r.location = "http://localhost:" + std::to_string(elsewhere_.port()) + "/probe";
        break;
      case Kind::RedirectToScheme:
        r.status = 302;
        r.location = "https://" + elsewhere_.hostAndPort() + "/probe";
        break;
    }
    return r;
  }

  Kind kind_;
  HttpTestServer elsewhere_{[](const std::string&) { return Reply{200, "not for the game"}; }};
  std::unique_ptr<test::RefusingPort> refusing_;
  std::unique_ptr<HttpTestServer> server_;
};

bool logHas(const std::string& part) {
  for (const auto& line : Log::instance().lines())
    if (line.find(part) != std::string::npos) return true;
  return false;
}

class NetworkFaults : public ::testing::TestWithParam<Fault> {};

TEST_P(NetworkFaults, NoFrameWaitsOnTheServerAndQuitDoesNotWaitEither) {
  const Fault& fault = GetParam();
  HostileServer hostile(fault.kind);
  auto h = std::make_unique<GameHarness>();
  h->options.settings.values.probeHost = hostile.host();
  h->start();
  auto& check = h->one<InternetConnectionCheck>();
  // A request of the test's own beside the game's probes, to read what became of it.
  RequestOptions noTimeOut;
  noTimeOut.totalTimeoutMs = 0;
  const auto ours = h->engine().web().get("http://" + hostile.host() + "/ours", noTimeOut);

  if (fault.holds) {
    // Ours at once, then the game's first probe at 0.3 s.
    ASSERT_TRUE(advanceUntil(*h, 5, [&] { return hostile.requestsSeen() >= 2; }));
    const long before = h->run->frames();
    advanceUntil(*h, 3, [] { return false; });
    EXPECT_EQ(h->run->frames() - before, 180) << "every frame ran";
    // Ours has no time-out (the game's probes give up after 10 s of real time, which a slow
    // machine may reach): every one of those frames ran while it was outstanding.
    EXPECT_FALSE(ours->done()) << ours->error();
    EXPECT_GE(h->engine().web().inFlight(), 1u);
    EXPECT_GE(hostile.openConnections(), 1);
  } else {
    ASSERT_TRUE(advanceUntil(*h, 30, [&] { return ours->done(); }));
    EXPECT_NE(ours->error().find(fault.error), std::string::npos) << ours->error();
    EXPECT_TRUE(ours->text().size() <= kMaxAnswerBytes);
    // The game's probe fails the same way, and the game says it is offline.
    EXPECT_TRUE(advanceUntil(*h, 3, [&] { return check.no_internet->activeSelf(); }));
  }
  EXPECT_TRUE(hostile.elsewhere().targets().empty()) << "a redirect was followed";

  // The end of the game with requests in flight: quit hooks, then the session goes, and with it
  // the web worker, which must stop rather than be left behind.
  const size_t sentBeforeQuit = hostile.bytesSent();
  h->run->quit();
  h.reset();
  EXPECT_FALSE(logHas("still busy at shutdown")) << "the web worker was left running";
  if (fault.kind == Kind::Silent) {
    EXPECT_EQ(hostile.bytesSent(), 0u) << "quit came while the server was silent";
  }
  if (fault.kind == Kind::OneByteASecond) {
    EXPECT_LE(hostile.bytesSent(), sentBeforeQuit + 4) << "quit came while the answer was still trickling in";
  }
  // The transfers were aborted: the server sees its clients hang up.
  const auto giveUp = std::chrono::steady_clock::now() + 30s;
  while (hostile.openConnections() > 0 && std::chrono::steady_clock::now() < giveUp) std::this_thread::sleep_for(1ms);
  EXPECT_EQ(hostile.openConnections(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Servers, NetworkFaults,
    ::testing::Values(Fault{"Refusing", Kind::Refusing, false, "onnect"}, Fault{"Silent", Kind::Silent, true, ""},
                      Fault{"OneByteASecond", Kind::OneByteASecond, true, ""},
                      Fault{"Endless", Kind::Endless, false, "answer longer than 262144 bytes"},
                      Fault{"Malformed", Kind::Malformed, false, "Unsupported HTTP version"},
                      Fault{"RedirectToAnotherHost", Kind::RedirectToHost, false, "redirect to http://localhost:"},
                      Fault{"RedirectToAnotherScheme", Kind::RedirectToScheme, false, "redirect to https://"}),
    [](const ::testing::TestParamInfo<Fault>& info) { return std::string(info.param.name); });

// Between two bytes of a server that sends one a second, the frames go on: a frame that waited
// for the next byte would leave about one frame per byte.
TEST(NetworkFaultsTrickle, FramesRunBetweenTheBytesOfAnAnswerSentOneASecond) {
  HostileServer hostile(Kind::OneByteASecond);
  GameHarness h;
  h.start();
  RequestOptions noTimeOut;
  noTimeOut.totalTimeoutMs = 0;
  const auto r = h.engine().web().get("http://" + hostile.host() + "/slow", noTimeOut);
  ASSERT_TRUE(advanceUntil(h, 60, [&] { return hostile.bytesSent() >= 1; }));
  const size_t first = hostile.bytesSent();
  const long before = h.run->frames();
  ASSERT_TRUE(advanceUntil(h, 60, [&] { return hostile.bytesSent() >= first + 2; }));
  EXPECT_GT(h.run->frames() - before, 20) << "frames between the bytes";
  EXPECT_FALSE(r->done());
  EXPECT_EQ(r->progress(), 0.f) << "the status line is not even whole";
}

}  // namespace
}  // namespace egg
