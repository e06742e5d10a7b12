// The web of an engine without a network: every request is over before any poll, with an error
// and nothing sent, while a server sits ready on 127.0.0.1 to catch anything that leaks out.
#include <gtest/gtest.h>

#include "platform/net/null_web_service.hpp"
#include "tests/support/http_test_server.hpp"

namespace egg {
namespace {

using test::HttpTestServer;

TEST(NullWebService, EveryRequestFailsAtOnceAndNothingLeaves) {
  HttpTestServer server([](const std::string&) { return HttpTestServer::Reply{200, "should not be asked"}; });
  NullWebService web;
  const struct {
    std::string url;
    const char* error;
  } cases[] = {
      {server.url("/reward.json"), NullWebService::kError},
      {server.hostAndPort(), NullWebService::kError},
      {"", "no address given"},  // as on the real service
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    auto r = web.get(c.url);
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(r->done()) << "before any poll";
    EXPECT_EQ(r->url(), c.url);
    EXPECT_EQ(r->error(), c.error);
    EXPECT_EQ(r->status(), 0);
    EXPECT_EQ(r->progress(), 1.f);
    EXPECT_EQ(r->text(), "");
    EXPECT_EQ(web.inFlight(), 0u);
    web.poll();
    EXPECT_EQ(r->error(), c.error) << "a poll changes nothing";
  }
  EXPECT_TRUE(server.targets().empty());
  EXPECT_EQ(web.sceneAddress("http://maker.test/a"), "http://maker.test/a") << "nothing is sent, so nothing to blank";
}

}  // namespace
}  // namespace egg
