#include "game/hud/no_ad_note.hpp"

#include "game/common/scene_helpers.hpp"
#include "game/services/internet_connection_check.hpp"
#include "platform/core/time.hpp"

namespace egg {

void NoAdNote::reflect(Reflector& r) {
  r.field("note", note, FieldRule::mustGive());
  r.method("Pressed", &NoAdNote::Pressed);
}

void NoAdNote::Pressed() {
  if (InternetConnectionCheck::adsInitialized) return;
  shownAt_ = time().realTime;
  setActive(note, true);
}

void NoAdNote::onFrame() {
  // Once ads are in, the button's own labels take the place.
  if (showing() && (time().realTime - shownAt_ >= kShowSeconds || InternetConnectionCheck::adsInitialized)) {
    shownAt_ = -1;
    setActive(note, false);
  }
}

}  // namespace egg
