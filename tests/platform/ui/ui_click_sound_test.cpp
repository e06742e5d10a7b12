// The press sound on the shipped game scene: a press that a button takes plays the UI sound
// source's click once, through that source (so the sound switch mutes it); a press on no button,
// or on a greyed-out one, is silent.
#include "platform/ui/ui_click_sound.hpp"

#include <gtest/gtest.h>

#include "game/flow/level_manager.hpp"
#include "platform/core/game_object.hpp"
#include "platform/ui/ui_layout.hpp"
#include "platform/ui/ui_pointer.hpp"
#include "platform/ui/ui_widgets.hpp"
#include "tests/support/game_harness.hpp"

namespace egg {
namespace {

struct MenuPresses : ::testing::Test {
  test::GameHarness h;
  AudioSource* ui = nullptr;
  void SetUp() override {
    h.start();
    h.frames(2);
    GameObject* sounds = h.scene().findByPath("Music/UiSounds");
    ASSERT_NE(sounds, nullptr);
    ui = sounds->getComponent<AudioSource>();
    ASSERT_NE(ui, nullptr);
    ASSERT_EQ(h.one<UiClickSound>().source.get(), ui) << "the scene's press sound plays through the UI source";
    ASSERT_FALSE(ui->isPlaying());
  }
  // Lets the click run out.
  void quiet() {
    h.engine().mixer.advance(0.5);
    ASSERT_FALSE(ui->isPlaying());
  }
};

TEST_F(MenuPresses, APressOnAButtonClicksOnceThroughTheUiSource) {
  const std::size_t before = h.engine().mixer.activeVoices();
  ASSERT_TRUE(uiClickObject(h.scene(), "Canvas/ShopButton"));
  EXPECT_TRUE(ui->isPlaying());
  EXPECT_EQ(h.engine().mixer.activeVoices(), before + 1) << "one click, and nothing of the music cut";
  quiet();

  // Sounds off: the click still starts, at volume 0 (the switch is the source's volume).
  LevelManager::sfxActive = false;
  h.frames(1);
  EXPECT_EQ(ui->volume(), 0.f);
  ASSERT_TRUE(uiClickObject(h.scene(), "Canvas/ShopButton"));
  EXPECT_TRUE(ui->isPlaying());
  LevelManager::sfxActive = true;
}

TEST_F(MenuPresses, PressesNoButtonTakesAreSilent) {
  // Between the buttons, on the sky.
  EXPECT_FALSE(uiClickAt(h.scene(), vec2(540.f, 1200.f)));
  EXPECT_FALSE(ui->isPlaying());

  GameObject* shop = h.scene().findByPath("Canvas/ShopButton");
  ASSERT_NE(shop, nullptr);
  shop->getComponent<Button>()->interactable = false;
  uiClickAt(h.scene(), uiRect(*shop).centre);
  EXPECT_FALSE(ui->isPlaying()) << "a greyed-out button makes no sound";
}

}  // namespace
}  // namespace egg
