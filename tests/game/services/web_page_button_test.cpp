// The outbound buttons on the real scene: the addresses they hand to the device (recorded, not
// opened, in headless runs), the quit confirmation's yes, and the share button's two-second block.
#include <gtest/gtest.h>

#include "game/gameover/game_over_menu.hpp"
#include "game/services/share_screenshot.hpp"
#include "platform/app/open_url.hpp"
#include "platform/ui/ui_pointer.hpp"
#include "platform/ui/ui_widgets.hpp"
#include "tests/support/game_harness.hpp"

namespace egg {
namespace {

using test::GameHarness;

// What a tap on the button would call, whether or not its menu is open now.
void press(GameHarness& h, const char* path) {
  GameObject* g = h.scene().findByPath(path);
  ASSERT_NE(g, nullptr) << path;
  Button* b = g->getComponent<Button>();
  ASSERT_NE(b, nullptr) << path;
  invokeEvent(b->onClick);
}

TEST(OutboundButtons, RateAndWebPageHandTheirAddressesToTheDevice) {
  GameHarness h;
  h.options.settings.values.storePackage = "org.maker.egg_game";
  h.options.settings.values.webPage = "https://maker.test/eggs?x=1";
  h.start().frames(1);
  press(h, "Canvas/SettingsMenu/SettingsRate");
  press(h, "Canvas/CreditsPanel/WebPageButton");
  const std::vector<std::string> expected = {"market://details?id=org.maker.egg_game", "https://maker.test/eggs?x=1"};
  EXPECT_EQ(h.engine().addresses().opened(), expected);
  EXPECT_EQ(h.run->report()["openedAddresses"], nlohmann::json(expected));
}

TEST(OutboundButtons, QuitConfirmationYesQuitsTheApplication) {
  GameHarness h;
  h.start().frames(1);
  EXPECT_FALSE(h.engine().app.quitRequested);
  press(h, "Canvas/PauseMenu/QuitPopUp/Window/YesButton");
  EXPECT_TRUE(h.engine().app.quitRequested);
  EXPECT_TRUE(h.engine().quitHooksRan());
}

TEST(OutboundButtons, ShareHidesItsImageForTwoSecondsOfGameTime) {
  GameHarness h;
  h.start().frames(1);
  h.one<GameOverMenu>().GameOver();
  h.advance(2.6);
  auto& share = h.one<ShareScreenshot>();
  Image& image = *share.shareButton;
  std::string why;
  ASSERT_TRUE(uiClickObject(h.engine().scene, "Canvas/GameOverPanel/ShareButton", &why)) << why;
  EXPECT_FALSE(image.enabled());
  EXPECT_TRUE(share.processing());

  h.advance(1);
  share.ButtonShare();  // a second press while the first is handled starts nothing
  h.advance(1.05);
  EXPECT_TRUE(image.enabled()) << "back when the first press's 2 s are over";
  EXPECT_FALSE(share.processing());

  share.ButtonShare();
  h.engine().time.timeScale = 0;
  h.advance(3);
  EXPECT_FALSE(image.enabled()) << "no game time, no end of the block";
  h.engine().time.timeScale = 1;
  h.advance(2.05);
  EXPECT_TRUE(image.enabled());
}

}  // namespace
}  // namespace egg
