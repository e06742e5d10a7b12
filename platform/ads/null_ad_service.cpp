/*
 * Refuses every request: initialize, load and show queue a failure under the listener's life
 * token, and advance delivers the queue, so a listener is not called from inside its own request.
 */
#include "platform/ads/null_ad_service.hpp"

namespace egg {

namespace {
constexpr const char* kNoAds = "this engine has no ad service";
}

void NullAdService::initialize(const std::string&, bool, InitializationListener* l, LifeView guard) {
  if (l) answers_.add(std::move(guard), [l] { l->OnInitializationFailed(InitializationError::Unknown, kNoAds); });
}

void NullAdService::load(const std::string& unit, LoadListener* l, LifeView guard) {
  // The lambda keeps its own copy of the unit name for later delivery.
  if (l) answers_.add(std::move(guard), [l, unit] { l->OnAdFailedToLoad(unit, LoadError::InitializeFailed, kNoAds); });
}

void NullAdService::show(const std::string& unit, ShowListener* l, LifeView guard) {
  if (l) answers_.add(std::move(guard), [l, unit] { l->OnAdShowFailure(unit, ShowError::NotInitialized, kNoAds); });
}

bool NullAdService::advance(double) {
  answers_.deliver();
  return false;
}

}  // namespace egg
