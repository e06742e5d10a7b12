// Web requests against a real HTTP server on 127.0.0.1: results, errors, progress, time-outs,
// and the rule that the game sees changes only when it polls.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/engine/engine.hpp"
#include "platform/net/web_requests.hpp"
#include "tests/support/http_test_server.hpp"

namespace egg {
namespace {

using test::HttpTestServer;
using Reply = HttpTestServer::Reply;
using namespace std::chrono_literals;

// Polls as a frame loop would until the request is done; a generous guard keeps a broken
// transfer from hanging the suite. Returns how many polls ran.
int pollUntilDone(WebRequests& web, const WebRequest& r) {
  const auto giveUp = std::chrono::steady_clock::now() + 30s;
  int polls = 0;
  // A request that is already done takes no polls and gives 0. Running out of time ends the loop
  // quietly, so callers check done() or the result themselves.
  while (!r.done() && std::chrono::steady_clock::now() < giveUp) {
    web.poll();
    ++polls;
    std::this_thread::sleep_for(1ms);
  }
  return polls;
}

// Tries the predicate at once and then about every millisecond, giving false after 30 seconds. It
// runs on the calling thread, so a predicate may itself call web.poll(); without that, no request
// changes while waiting.
template <class Pred>
bool waitFor(Pred pred) {
  const auto giveUp = std::chrono::steady_clock::now() + 30s;
  while (!pred()) {
    if (std::chrono::steady_clock::now() > giveUp) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

// GoogleTest builds a new fixture for each test, so every case starts with its own service and no
// requests in flight.
class WebRequestsTest : public ::testing::Test {
protected:
  WebRequests web;
};

TEST_F(WebRequestsTest, OkAnswerDeliversTheBodyAndFullProgress) {
  std::string body(200'000, 'x');
  // Breaks up the run of x's so that lost or misplaced pieces would show in the comparison: byte 0
  // becomes 'a', byte 97 becomes 't' (97 % 26 = 19).
  for (size_t i = 0; i < body.size(); i += 97) body[i] = static_cast<char>('a' + i % 26);
  HttpTestServer server([&](const std::string&) { return Reply{200, body}; });
  auto r = web.get(server.url("/eggs.json"));
  pollUntilDone(web, *r);
  ASSERT_TRUE(r->done());
  EXPECT_EQ(r->error(), "");
  EXPECT_EQ(r->status(), 200);
  EXPECT_EQ(r->progress(), 1.f);
  EXPECT_EQ(r->text(), body);
  EXPECT_EQ(server.targets(), std::vector<std::string>{"/eggs.json"});
}

TEST_F(WebRequestsTest, StatusCodesFromFourHundredAreErrors) {
  struct Case {
    int status;
    const char* error;
  };
  // 399 and 400 sit on either side of the boundary. An error status still counts as a finished
  // request with its status kept and full progress.
  const Case cases[] = {{200, ""}, {204, ""}, {399, ""}, {400, "HTTP 400"}, {404, "HTTP 404"}, {500, "HTTP 500"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    // A 204 answer carries no body by the HTTP standard, so the server must not send one.
    HttpTestServer server([&](const std::string&) { return Reply{c.status, c.status == 204 ? "" : "page"}; });
    auto r = web.get(server.url("/probe"));
    pollUntilDone(web, *r);
    ASSERT_TRUE(r->done());
    EXPECT_EQ(r->error(), c.error);
    EXPECT_EQ(r->status(), c.status);
    EXPECT_EQ(r->progress(), 1.f);
  }
}

TEST_F(WebRequestsTest, ProgressFollowsTheBodyOnceHeadersArrive) {
  const std::string body(1000, 'e');
  HttpTestServer server([&](const std::string& target) {
    Reply r{200, body};
    // 250 of the 1000 body bytes go out before the hold, which gives the 0.25 expected where the
    // length is known.
    r.holdAfter = 250;
    r.withLength = target != "/unknown-length";
    return r;
  });
  auto known = web.get(server.url("/known-length"));
  auto unknown = web.get(server.url("/unknown-length"));
  EXPECT_EQ(known->progress(), 0.f);
  // Both replies stop after a quarter of the body until released.
  ASSERT_TRUE(waitFor([&] {
    // Progress moves only in a poll, so the predicate has to poll before it looks.
    web.poll();
    return known->progress() >= 0.25f && unknown->progress() > 0.f;
  }));
  EXPECT_FLOAT_EQ(known->progress(), 0.25f);
  EXPECT_FLOAT_EQ(unknown->progress(), 0.5f) << "length unknown: halfway once the server has answered";
  EXPECT_FALSE(known->done());
  EXPECT_FALSE(unknown->done());
  server.release();
  pollUntilDone(web, *known);
  pollUntilDone(web, *unknown);
  EXPECT_EQ(known->progress(), 1.f);
  EXPECT_EQ(known->text(), body);
  EXPECT_EQ(unknown->error(), "");
  EXPECT_EQ(unknown->text(), body) << "a body without a length ends with the connection";
}

TEST_F(WebRequestsTest, NothingChangesBetweenPolls) {
  // "gone" is four bytes long, the count that the wait below looks for.
  HttpTestServer server([](const std::string&) { return Reply{404, "gone"}; });
  auto r = web.get(server.url("/missing"));
  // The answer has been sent; give the worker ample time to have it.
  ASSERT_TRUE(waitFor([&] { return server.bytesSent() == 4; }));
  // Without this pause the checks could pass merely because the answer had not reached the client
  // yet.
  std::this_thread::sleep_for(200ms);
  EXPECT_FALSE(r->done());
  EXPECT_EQ(r->error(), "");
  EXPECT_EQ(r->progress(), 0.f);
  EXPECT_EQ(r->status(), 0);
  pollUntilDone(web, *r);
  EXPECT_EQ(r->error(), "HTTP 404");
  EXPECT_EQ(r->text(), "gone");
  EXPECT_EQ(web.inFlight(), 0u);
}

TEST_F(WebRequestsTest, RefusedConnectionIsAnError) {
  test::RefusingPort port;
  auto r = web.get("http://127.0.0.1:" + std::to_string(port.port()) + "/");
  pollUntilDone(web, *r);
  ASSERT_TRUE(r->done());
  EXPECT_NE(r->error(), "");
  // The port in the message tells the reader which address refused.
  EXPECT_NE(r->error().find(std::to_string(port.port())), std::string::npos) << r->error();
  EXPECT_EQ(r->status(), 0);
}

TEST_F(WebRequestsTest, SilentServerTimesOutWhileFramesKeepPolling) {
  HttpTestServer server([](const std::string&) {
    Reply r;
    r.silent = true;
    return r;
  });
  RequestOptions options;
  // The server never answers, so only this limit can end the request. At roughly one poll a
  // millisecond, 300 ms leaves ample room above the 50 polls demanded below, even on a slow
  // machine.
  options.totalTimeoutMs = 300;
  auto r = web.get(server.url("/never"), options);
  const int polls = pollUntilDone(web, *r);
  ASSERT_TRUE(r->done());
  EXPECT_NE(r->error().find("timed out"), std::string::npos) << r->error();
  EXPECT_EQ(r->status(), 0);
  // Each poll is followed by a 1 ms sleep: a poll that waited on the transfer would leave only
  // a handful of iterations in the request's lifetime.
  EXPECT_GT(polls, 50);
}

TEST_F(WebRequestsTest, EmptyAddressFailsAtOnce) {
  auto r = web.get("");
  EXPECT_TRUE(r->done()) << "before any poll";
  EXPECT_EQ(r->error(), "no address given");
  // The failed request never counts as in flight, so no poll is needed to clear it away.
  EXPECT_EQ(web.inFlight(), 0u);
}

TEST_F(WebRequestsTest, AddressWithoutSchemeIsPlainHttp) {
  HttpTestServer server([](const std::string& target) { return Reply{200, "at " + target}; });
  auto r = web.get(server.hostAndPort() + "/ping");
  pollUntilDone(web, *r);
  EXPECT_EQ(r->error(), "");
  EXPECT_EQ(r->text(), "at /ping");
}

TEST_F(WebRequestsTest, OnlyWebSchemesAreFetched) {
  for (const char* url : {"file:///etc/hostname", "ftp://127.0.0.1/", "gopher://127.0.0.1/"}) {
    SCOPED_TRACE(url);
    auto r = web.get(url);
    pollUntilDone(web, *r);
    ASSERT_TRUE(r->done());
    EXPECT_NE(r->error(), "");
    EXPECT_EQ(r->text(), "");
  }
}

TEST_F(WebRequestsTest, AnswerLongerThanTheLimitFails) {
  HttpTestServer server([](const std::string& target) {
    Reply r{200, std::string(10'000, 'z')};
    // With a length the excess can be known from the headers; without one it shows only as the
    // bytes are counted. Both must end in the same error.
    r.withLength = target == "/with-length";
    return r;
  });
  RequestOptions options;
  options.maxBytes = 4096;
  for (const char* target : {"/with-length", "/without-length"}) {
    SCOPED_TRACE(target);
    auto r = web.get(server.url(target), options);
    pollUntilDone(web, *r);
    EXPECT_EQ(r->error(), "answer longer than 4096 bytes");
  }
}

TEST_F(WebRequestsTest, NoAnswerGrowsPastTheCapWhateverTheRequestAsks) {
  HttpTestServer server([](const std::string& target) {
    // One byte over the cap is the smallest answer that must fail.
    Reply r{200, std::string(target == "/endless" ? 1000 : kMaxAnswerBytes + 1, 'e')};
    r.endless = target == "/endless";  // chunks for ever: only the client can end it
    r.withLength = target == "/with-length";
    return r;
  });
  RequestOptions roomy;
  // Asks for 64 MiB, yet the error expected below names kMaxAnswerBytes: a request's own maxBytes
  // can't raise the cap.
  roomy.maxBytes = 64u << 20;
  for (const char* target : {"/endless", "/with-length", "/without-length"}) {
    for (const RequestOptions& options : {RequestOptions{}, roomy}) {
      SCOPED_TRACE(std::string(target) + " asking for " + std::to_string(options.maxBytes));
      auto r = web.get(server.url(target), options);
      pollUntilDone(web, *r);
      ASSERT_TRUE(r->done());
      EXPECT_EQ(r->error(), "answer longer than " + std::to_string(kMaxAnswerBytes) + " bytes");
      // The text may keep what arrived before the failure, but never more than the cap.
      EXPECT_LE(r->text().size(), kMaxAnswerBytes);
    }
  }
}

TEST_F(WebRequestsTest, RedirectsAreNotFollowedAndTheErrorSaysWhere) {
  HttpTestServer elsewhere([](const std::string&) { return Reply{200, "not for the game"}; });
  struct Case {
    int status;
    std::string location;
    std::string followed;  // the address the redirect names, made absolute
  };
  // Declared before the server because its handler reads this list by reference. The list is
  // filled only once the server exists, since the last case needs its address, and no request goes
  // out before that.
  std::vector<Case> cases;
  HttpTestServer server([&](const std::string& target) {
    // The path is the index of the case: "/2" gives 2, the redirect to another scheme.
    const Case& c = cases.at(std::stoul(target.substr(1)));
    Reply r{c.status, "moved"};
    r.location = c.location;
    return r;
  });
  const std::string there = elsewhere.url("/probe");
  cases = {
      {302, there, there},  // another port
      {301, "http://localhost:" + std::to_string(elsewhere.port()) + "/p",
       "http://localhost:" + std::to_string(elsewhere.port()) + "/p"},  // another host
      {307, "https://" + elsewhere.hostAndPort() + "/s",
       "https://" + elsewhere.hostAndPort() + "/s"},  // another scheme
      {302, "/again", server.url("/again")},          // the same host and port
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].location);
    auto r = web.get(server.url("/" + std::to_string(i)));
    pollUntilDone(web, *r);
    ASSERT_TRUE(r->done());
    EXPECT_EQ(r->status(), cases[i].status);
    EXPECT_EQ(r->error(),
              "HTTP " + std::to_string(cases[i].status) + ": redirect to " + cases[i].followed + " not followed");
  }
  // The results alone would not show a redirect that was followed and then discarded; the servers'
  // own records do. "/again" is missing from the second list for the same reason.
  EXPECT_TRUE(elsewhere.targets().empty());
  EXPECT_EQ(server.targets(), (std::vector<std::string>{"/0", "/1", "/2", "/3"}));
}

TEST_F(WebRequestsTest, ManyRequestsRunSideBySide) {
  HttpTestServer server([](const std::string& target) {
    Reply r{200, "answer to " + target};
    r.holdAfter = 3;  // none can finish before all have started
    return r;
  });
  std::vector<std::shared_ptr<WebRequest>> requests;
  for (int i = 0; i < 16; ++i) requests.push_back(web.get(server.url("/r" + std::to_string(i))));
  // Nothing polls here, so all 16 requests must reach the server without the help of a poll. Were
  // they sent one after another, the first would be held and the rest never arrive.
  ASSERT_TRUE(waitFor([&] { return server.targets().size() == requests.size(); }));
  server.release();
  for (size_t i = 0; i < requests.size(); ++i) {
    // Polling for one request may finish others too; for those the loop ends at once.
    pollUntilDone(web, *requests[i]);
    EXPECT_EQ(requests[i]->text(), "answer to /r" + std::to_string(i));
  }
}

TEST(WebRequestsShutdown, DestroyingTheServiceAbortsTransfersInFlight) {
  HttpTestServer server([](const std::string& target) {
    Reply r{200, "slow"};
    r.silent = target == "/silent";
    r.holdAfter = 1;
    return r;
  });
  // Held outside the block so that the requests outlive the service and can be looked at after its
  // destruction.
  std::shared_ptr<WebRequest> silent, held;
  {
    WebRequests web;
    RequestOptions forever;
    // Rules out the time-out as what ends these transfers, so that leaving the block has to abort
    // them.
    forever.totalTimeoutMs = 0;
    silent = web.get(server.url("/silent"), forever);
    held = web.get(server.url("/held"), forever);
    ASSERT_TRUE(waitFor([&] {
      web.poll();
      // The silent request never shows progress, so its arrival is read from the server; the held
      // one must have begun to receive its answer.
      return held->progress() > 0.f && server.targets().size() == 2;
    }));
  }
  // An aborted transfer is not reported as finished: both requests stay as the last poll left
  // them.
  EXPECT_FALSE(silent->done());
  EXPECT_FALSE(held->done());
}

TEST(WebRequestsShutdown, DroppedRequestIsCancelled) {
  HttpTestServer server([](const std::string&) {
    Reply r;
    r.silent = true;
    return r;
  });
  WebRequests web;
  RequestOptions forever;
  forever.totalTimeoutMs = 0;
  auto r = web.get(server.url("/dropped"), forever);
  ASSERT_TRUE(waitFor([&] { return server.targets().size() == 1; }));
  // Lets go of the test's only handle, which is what cancels the request; the next poll then no
  // longer counts it.
  r.reset();
  web.poll();
  EXPECT_EQ(web.inFlight(), 0u);
  // The connection may close a little after the poll returns, so this waits instead of checking
  // once.
  EXPECT_TRUE(waitFor([&] { return server.openConnections() == 0; })) << "the connection was not closed";
}

}  // namespace
}  // namespace egg
