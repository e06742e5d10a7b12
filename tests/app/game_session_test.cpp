// Where the engine's services come from: a session wires in every real one, and an engine on its
// own has stand-ins, so no service is ever absent; a launch whose log file cannot be written goes
// on, and says so.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include "app/game_session.hpp"

#include "platform/ads/null_ad_service.hpp"
#include "platform/core/log.hpp"
#include "platform/net/null_web_service.hpp"
#include "platform/net/web_requests.hpp"
#include "platform/store/preference_store.hpp"
#include "tests/support/temp_folder.hpp"

namespace egg {
namespace {

TEST(GameSession, WiresEveryRealServiceIntoItsEngine) {
  test::TempFolder data;
  GameSession::Setup setup;
  setup.dataFolder = data.path();
  setup.settings.values.storePackage = "org.maker.eggs";
  GameSession session(setup);
  Engine& e = session.engine();

  EXPECT_EQ(&e.prefs(), &session.prefs());
  EXPECT_FALSE(e.prefs().inMemory());
  EXPECT_EQ(e.prefs().path(), data.file("preferences.db"));
  ASSERT_NE(dynamic_cast<WebRequests*>(&e.web()), nullptr);
  EXPECT_EQ(e.web().sceneAddress("http://maker.test/"), "") << "the session's headless rule holds";
  EXPECT_EQ(&e.settings(), &session.settings);
  EXPECT_EQ(e.settings().storePackage, "org.maker.eggs");
  EXPECT_EQ(&e.ads(), &session.ads());
  EXPECT_EQ(&e.addresses(), &session.addresses());
}

TEST(GameSession, BareEngineHasStandInsOfItsOwn) {
  Engine bare;
  EXPECT_TRUE(bare.prefs().inMemory());
  EXPECT_FALSE(bare.prefs().hasKey("FirstPlay")) << "starts empty, as a first launch";
  EXPECT_NE(dynamic_cast<NullWebService*>(&bare.web()), nullptr);
  EXPECT_NE(dynamic_cast<NullAdService*>(&bare.ads()), nullptr);
  EXPECT_FALSE(bare.ads().showing());

  const Settings builtIn;
  EXPECT_EQ(bare.settings().probeHost, "") << "an engine on its own reaches no host";
  EXPECT_EQ(bare.settings().jsonLink, "");
  EXPECT_EQ(bare.settings().adGameId, builtIn.adGameId);
  EXPECT_EQ(bare.settings().storePackage, builtIn.storePackage);
  EXPECT_EQ(bare.settings().webPage, builtIn.webPage);

  EXPECT_TRUE(bare.addresses().open("https://maker.test/"));
  EXPECT_EQ(bare.addresses().opened(), std::vector<std::string>{"https://maker.test/"});

  Engine other;
  bare.prefs().setInt("PlayerCurrentCoins", 3);
  EXPECT_FALSE(other.prefs().hasKey("PlayerCurrentCoins")) << "each engine has stand-ins of its own";
  EXPECT_NE(&other.addresses(), &bare.addresses());
}

TEST(GameSession, ALogFileThatCannotBeWrittenIsReported) {
  test::TempFolder data;
  std::filesystem::create_directory(data.file("eggspire.log"));
  GameSession::Setup setup;
  setup.dataFolder = data.path();
  GameSession session(setup);
  bool reported = false;
  for (const std::string& l : Log::instance().lines())
    reported |= l == "cannot write the log file " + data.file("eggspire.log") +
                         ": not a regular file; logging to standard error only";
  EXPECT_TRUE(reported);
}

}  // namespace
}  // namespace egg
