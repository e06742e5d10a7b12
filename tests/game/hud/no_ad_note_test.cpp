// The video-ad button's note on the real scene: a press while no advertisement can be had says
// so for a few seconds; once a connection check has let the ads in, a press shows no note.
#include "game/hud/no_ad_note.hpp"

#include <gtest/gtest.h>

#include "game/services/internet_connection_check.hpp"
#include "platform/core/game_object.hpp"
#include "platform/ui/ui_pointer.hpp"
#include "platform/ui/ui_widgets.hpp"
#include "tests/support/game_harness.hpp"

namespace egg {
namespace {

using test::GameHarness;

struct AdButtonScene {
  GameHarness h;
  AdButtonScene() { h.start().frames(1); }
  ~AdButtonScene() { InternetConnectionCheck::adsInitialized = false; }
  GameObject& note() { return *h.scene().findByPath("Canvas/VideoAdsButton/NoAdText"); }
  void press() {
    std::string why;
    ASSERT_TRUE(uiClickObject(h.scene(), "Canvas/VideoAdsButton", &why)) << why;
  }
};

TEST(NoAdNote, OfflinePressSaysNoAdIsAvailableForAWhile) {
  AdButtonScene s;
  s.h.advance(1.0);
  ASSERT_FALSE(InternetConnectionCheck::adsInitialized);
  EXPECT_FALSE(s.note().activeInHierarchy());
  s.press();
  ASSERT_TRUE(s.note().activeInHierarchy());
  EXPECT_EQ(s.note().getComponent<Text>()->text, "NO AD AVAILABLE");
  s.h.advance(NoAdNote::kShowSeconds - 0.5);
  EXPECT_TRUE(s.note().activeInHierarchy());
  s.press();  // a second press starts the time again
  s.h.advance(NoAdNote::kShowSeconds - 0.5);
  EXPECT_TRUE(s.note().activeInHierarchy());
  s.h.advance(1.0);
  EXPECT_FALSE(s.note().activeInHierarchy());
}

TEST(NoAdNote, NoNoteOnceTheAdsAreIn) {
  AdButtonScene s;
  InternetConnectionCheck::adsInitialized = true;
  s.press();
  s.h.frames(1);
  EXPECT_FALSE(s.note().activeInHierarchy());
}

}  // namespace
}  // namespace egg
