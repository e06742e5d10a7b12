// The coin counter on the real scene: coins coming in make it swell and settle, a bad coin in a
// run flashes it red, and a balance that only falls (a purchase) neither pops nor flashes.
#include "game/hud/coin_counter_pop.hpp"

#include <gtest/gtest.h>

#include "game/player/char_controller.hpp"
#include "game/player/coin_counter.hpp"
#include "platform/core/game_object.hpp"
#include "platform/ui/ui_widgets.hpp"
#include "tests/support/game_harness.hpp"

namespace egg {
namespace {

using test::GameHarness;

struct Counter {
  GameHarness h;
  GameObject* label = nullptr;
  vec4 base{0.f};

  Counter() {
    h.start().frames(1);
    label = h.scene().findByPath("Canvas/ScorePanel/Coins");
    base = label->getComponent<Text>()->color;
  }
  float scale() const { return label->transform().localScale().y; }
  vec4 color() const { return label->getComponent<Text>()->color; }
  // The largest scale and the reddest colour seen over `frames` frames.
  std::pair<float, float> watch(int frames) {
    float biggest = 0.f, reddest = 1.f;
    for (int i = 0; i < frames; ++i) {
      h.frames(1);
      biggest = std::max(biggest, scale());
      reddest = std::min(reddest, color().g);
    }
    return {biggest, reddest};
  }
};

TEST(CoinCounterPop, CoinsInSwellTheCounterThenItSettles) {
  Counter c;
  ASSERT_NE(c.label->getComponent<CoinCounterPop>(), nullptr);
  EXPECT_FLOAT_EQ(c.scale(), 1.f);
  c.h.one<CoinCounter>().AddCoins();
  const auto [biggest, greenest] = c.watch(10);
  EXPECT_GT(biggest, 1.25f);
  EXPECT_FLOAT_EQ(greenest, c.base.g) << "a coin in is no bad coin";
  c.watch(10);
  EXPECT_FLOAT_EQ(c.scale(), 1.f) << "the pop must settle";
}

TEST(CoinCounterPop, ABadCoinFlashesItRedAndTheColourComesBack) {
  Counter c;
  c.h.one<CharController>().loosingCoins = true;
  const auto [biggest, reddest] = c.watch(6);
  EXPECT_LT(reddest, 0.5f * c.base.g) << "no red flash";
  EXPECT_GT(c.color().r, 0.9f);
  c.h.one<CharController>().loosingCoins = false;
  c.watch(40);
  EXPECT_EQ(c.color(), c.base);
  EXPECT_FLOAT_EQ(c.scale(), 1.f);
}

TEST(CoinCounterPop, ABalanceThatOnlyFallsStaysStill) {
  Counter c;
  c.h.one<CoinCounter>().AddCoinsTest();
  c.watch(30);
  c.h.one<CoinCounter>().BuyCharacter();
  const auto [biggest, reddest] = c.watch(10);
  EXPECT_FLOAT_EQ(biggest, 1.f);
  EXPECT_FLOAT_EQ(reddest, c.base.g);
}

}  // namespace
}  // namespace egg
