/*
 * Turns a rise in the shared coin count, or the start of a coin loss, into a swell and a colour
 * flash. Each effect is a progress value that onFrame sets to 0 on a change and moves to 1, where
 * the counter rests. onStart records the resting colour and the starting count, so coins already
 * held cause no pop.
 */
#include "game/hud/coin_counter_pop.hpp"

#include <algorithm>
#include <cmath>

#include "game/player/char_controller.hpp"
#include "game/player/coin_counter.hpp"
#include "platform/core/game_object.hpp"
#include "platform/core/scene.hpp"
#include "platform/core/time.hpp"
#include "platform/ui/ui_widgets.hpp"

namespace egg {

void CoinCounterPop::reflect(Reflector& r) {
  r.field("popScale", popScale);
  r.field("popSeconds", popSeconds);
  r.field("flashColor", flashColor);
  r.field("flashSeconds", flashSeconds);
}

void CoinCounterPop::onStart() {
  player = scene().find<CharController>();
  label = getComponent<Text>();
  if (label) baseColor_ = label->color;
  lastCount_ = CoinCounter::coinCount;
}

void CoinCounterPop::onFrame() {
  const int count = CoinCounter::coinCount;
  if (count > lastCount_) popT_ = 0.f;
  lastCount_ = count;
  const bool losing = player && player->loosingCoins;
  if (losing && !wasLosing_) popT_ = flashT_ = 0.f;
  wasLosing_ = losing;

  // Unscaled: a pop that starts as the game pauses still settles.
  const float dt = time().unscaledDelta;
  popT_ = std::min(1.f, popT_ + dt / std::max(popSeconds, 1e-3f));
  // Taken before the step below, so the frame that reaches 1 still writes the exact resting
  // colour.
  const bool flashing = flashT_ < 1.f;
  flashT_ = std::min(1.f, flashT_ + dt / std::max(flashSeconds, 1e-3f));
  // Half a sine wave: with a popScale of 1.35 the scale peaks at 1.35 halfway and is back at 1
  // when settled.
  const float swell = (popScale - 1.f) * std::sin(popT_ * 3.14159265f);
  transform().setLocalScale(vec3(1.f + swell, 1.f + swell, 1.f));
  // Only the colour's hue: whoever fades the counter keeps its opacity.
  if (label && flashing) label->color = vec4(vec3(glm::mix(flashColor, baseColor_, flashT_)), label->color.a);
}

}  // namespace egg
