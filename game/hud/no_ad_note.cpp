#include "game/hud/no_ad_note.hpp"

#include "game/common/scene_helpers.hpp"
#include "game/services/ad_manager.hpp"
#include "platform/core/scene.hpp"
#include "platform/core/time.hpp"

namespace egg {

void NoAdNote::reflect(Reflector& r) {
  r.field("note", note, FieldRule::mustGive());
  r.method("Pressed", &NoAdNote::Pressed);
}

void NoAdNote::onStart() { ads_ = scene().find<AdManager>(); }

// The service answers a show between frames, so the press only marks where its answer starts.
void NoAdNote::Pressed() {
  if (!ads_) return;
  awaitingAnswer_ = true;
  refusalsBeforePress_ = ads_->refusedRewardShows();
}

void NoAdNote::onFrame() {
  if (awaitingAnswer_ && ads_ && ads_->refusedRewardShows() > refusalsBeforePress_) {
    awaitingAnswer_ = false;
    shownAt_ = time().realTime;
    setActive(note, true);
  }
  if (showing() && time().realTime - shownAt_ >= kShowSeconds) {
    shownAt_ = -1;
    setActive(note, false);
  }
}

}  // namespace egg
