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
#include "tests/support/env_override.hpp"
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

// A player's folder from before the per-user folders came from SDL is the one a launch finds: the
// coins stored there are still there. The log goes to the state folder, not among the data.
TEST(GameSession, FindsTheDataFolderOfEarlierLaunchesAndLogsToTheStateFolder) {
  test::TempFolder home;
  test::EnvOverride env;
  env.set("HOME", home.path());
  for (const char* v : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME"}) env.set(v, std::nullopt);
  const std::string earlier = home.file(".local/share/eggspire");
  {
    GameSession::Setup setup;
    setup.dataFolder = earlier;  // as the hand-made rule named it
    GameSession first(setup);
    first.prefs().setInt("PlayerCurrentCoins", 77);
    ASSERT_TRUE(first.prefs().flush());
  }
  std::filesystem::remove(earlier + "/eggspire.log");  // a named folder keeps its log in itself
  GameSession::Setup setup;
  GameSession again(setup);
  EXPECT_EQ(again.dataFolder(), earlier);
  EXPECT_EQ(again.prefs().getInt("PlayerCurrentCoins"), 77);
  EXPECT_TRUE(std::filesystem::is_regular_file(home.file(".local/state/eggspire/eggspire.log")));
  EXPECT_FALSE(std::filesystem::exists(earlier + "/eggspire.log")) << "only a named data folder holds the log";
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

namespace egg {
namespace {

// The texts' language: a named catalogue is used, a missing one stops the launch naming those
// there are, and a headless run is in English unless told.
TEST(GameSession, TextsComeInTheLanguageAskedForOrEnglish) {
  test::TempFolder data;
  GameSession::Setup setup;
  setup.dataFolder = data.path();
  {
    GameSession english(setup);
    EXPECT_EQ(english.words().language(), "en");
    EXPECT_EQ(english.engine().scene.services().find<TextCatalogue>(), &english.words());
  }
  setup.language = "fr";
  {
    GameSession french(setup);
    EXPECT_EQ(french.words().language(), "fr");
    EXPECT_EQ(french.words().translate("SHOP"), "ACHATS");
  }
  setup.language = "xx";
  try {
    GameSession none(setup);
    ADD_FAILURE() << "a missing language started";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("--lang xx: no texts in "), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("there are: de, en, es, fr)"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace egg
