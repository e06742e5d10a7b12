/*
 * Eases an image's alpha by a share of the remaining distance each frame, fast at first and slower
 * near the end. FadeIn and FadeOut set the target, and onFrame does the moving.
 */
#include "game/flow/fade_texture.hpp"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.hpp"
#include "platform/core/log.hpp"
#include "platform/core/time.hpp"
#include "platform/ui/ui_widgets.hpp"

namespace egg {

void FadeTexture::reflect(Reflector& r) {
  r.field("FadeRate", FadeRate);
  r.field("image", image);
  r.field("targetAlpha", targetAlpha);
  r.field("isLogoScreen", isLogoScreen);
  r.method("FadeIn", &FadeTexture::FadeIn);
  r.method("FadeOut", &FadeTexture::FadeOut);
  r.method("ImageOff", &FadeTexture::ImageOff);
}

void FadeTexture::onStart() {
  image = getComponent<Image>();
  if (!image) {
    logLine("Error: No image on " + gameObject().name());
    return;
  }
  // The present opacity becomes the target, so nothing fades at the start.
  targetAlpha = image->color.a;
}

void FadeTexture::onFrame() {
  Image* img = image.get();
  if (!img) return;
  const float a = img->color.a;
  if (std::abs(a - targetAlpha) <= 0.0001f) return;
  // At a FadeRate of 5 a 0.1 s frame covers half the distance; the clamp stops a long frame from
  // overshooting.
  const float t = std::clamp(FadeRate * time().unscaledDelta, 0.f, 1.f);
  img->color.a = a + (targetAlpha - a) * t;
}

void FadeTexture::FadeIn() { targetAlpha = 1.f; }

void FadeTexture::FadeOut() {
  targetAlpha = 0.f;
  if (isLogoScreen) startRoutine(ImageOff());
}

Routine FadeTexture::ImageOff() {
  co_await seconds(1.0);
  gameObject().setActive(false);
}

}  // namespace egg
