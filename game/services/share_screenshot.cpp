/*
 * Switches the button's image off on a press and on again after a delay, through two chained
 * routines. SaveScreenshot raises isProcessing and waits for the end of the frame, then
 * ShareScreenShot waits kBlockSeconds, clears the flag and restores the image.
 */
#include "game/services/share_screenshot.hpp"

namespace egg {

void ShareScreenshot::reflect(Reflector& r) {
  r.field("shareButton", shareButton, FieldRule::mustGive());
  r.method("ButtonShare", &ShareScreenshot::ButtonShare);
  r.method("SaveScreenshot", &ShareScreenshot::SaveScreenshot);
  r.method("ShareScreenShot", &ShareScreenshot::ShareScreenShot);
}

void ShareScreenshot::ButtonShare() {
  if (shareButton) shareButton->setEnabled(false);
  // The press already being handled switches the image back on.
  if (isProcessing) return;
  startRoutine(SaveScreenshot());
}

Routine ShareScreenshot::SaveScreenshot() {
  isProcessing = true;
  co_await endOfFrame();
  startRoutine(ShareScreenShot());
}

Routine ShareScreenshot::ShareScreenShot() {
  // The flag stays raised during this wait, so another press starts no second chain.
  co_await seconds(kBlockSeconds);
  isProcessing = false;
  if (shareButton) shareButton->setEnabled(true);
}

}  // namespace egg
