/*
 * Drives the ad service through its listener callbacks and keeps the reward panel and cooldown
 * label in step with them. Start initialises the service, success there loads both units, and a
 * completed show loads the same unit again. A rewarded ad watched to the end also grants an egg
 * and can start a cooldown, which the frame callback counts down and ends. The cooldown lives in
 * two members that change together: a running flag and an end time.
 */
#include "game/services/ad_manager.hpp"

#include <charconv>

#include "game/common/scene_helpers.hpp"
#include "game/player/golde_egg_counter.hpp"
#include "game/services/internet_connection_check.hpp"
#include "platform/app/settings.hpp"
#include "platform/core/log.hpp"
#include "platform/engine/engine.hpp"

namespace egg {

void AdManager::reflect(Reflector& r) {
  r.field("eggRewardButton", eggRewardButton, FieldRule::mustGive());
  r.field("EggRewardPanel", EggRewardPanel, FieldRule::mustGive());
  r.field("ExtraEggText", ExtraEggText, FieldRule::mustGive());
  r.field("NonExtraEggText", NonExtraEggText, FieldRule::mustGive());
  r.field("videoFailedText", videoFailedText, FieldRule::mustGive());
  r.field("rewardBackPanel", rewardBackPanel, FieldRule::mustGive());
  r.field("getFreeEggText", getFreeEggText, FieldRule::mustGive());
  r.field("cooldownText", cooldownText, FieldRule::mustGive());
  r.field("coolDown", coolDown);
  r.field("zoneId", zoneId);
  r.field("interstitialId", interstitialId);
  r.field("countdownWorking", countdownWorking);

  r.method("ShowInterstitialAd", &AdManager::ShowInterstitialAd);
  r.method("OpenReward", &AdManager::OpenReward);
  r.method("CloseRewardPanel", &AdManager::CloseRewardPanel);
}

void AdManager::onCreate() {
  // The AdManager created last becomes the shared instance.
  instance = this;
  // Must be set before onStart, which hands it to the ad service.
  androidGameID = engine().settings().adGameId;
}

void AdManager::onStart() {
  engine().ads().initialize(androidGameID, false, this, lifeView());
  if (eggRewardButton) {
    MethodBinding open;
    open.ref.assign(this);
    // The click is bound by name, so this string has to match the one registered in reflect.
    open.method = "OpenReward";
    eggRewardButton->onClick.push_back(std::move(open));
  }
  goldenEggs = scene().find<GoldeEggCounter>();
}

void AdManager::load(const std::string& unit) { engine().ads().load(unit, this, lifeView()); }

void AdManager::OpenReward() { engine().ads().show(zoneId, this, lifeView()); }

void AdManager::ShowInterstitialAd() { engine().ads().show(interstitialId, this, lifeView()); }

void AdManager::CloseRewardPanel() {
  // Which message was shown is not remembered, so all three are switched off.
  setActive(ExtraEggText, false);
  setActive(NonExtraEggText, false);
  setActive(videoFailedText, false);
  setActive(EggRewardPanel, false);
  setActive(rewardBackPanel, false);
}

// Loading waits for this callback, as the units are requested only once the service reports that
// it is ready.
void AdManager::OnInitializationComplete() {
  logLine(engine().ads().name() + " initialization complete.");
  load(interstitialId);
  load(zoneId);
}

void AdManager::OnInitializationFailed(InitializationError error, const std::string& message) {
  logLine(engine().ads().name() + " Initialization Failed: " + nameOf(error) + " - " + message);
}

void AdManager::OnAdLoaded(const std::string&) {}

void AdManager::OnAdFailedToLoad(const std::string& _adUnitId, LoadError error, const std::string& message) {
  logLine("Error loading Ad Unit: " + _adUnitId + " - " + nameOf(error) + " - " + message);
}

void AdManager::OnAdShowFailure(const std::string& _adUnitId, ShowError error, const std::string& message) {
  logLine("Error showing Ad Unit " + _adUnitId + ": " + nameOf(error) + " - " + message);
  // A refused show opens no panel and grants nothing. The count covers the rewarded unit alone;
  // interstitial failures are just logged.
  if (_adUnitId == zoneId) ++refusedRewardShows_;
}

void AdManager::OnAdShowStart(const std::string&) {}

void AdManager::OnAdShowClick(const std::string&) {}

void AdManager::showRewardPanel(ObjectRef& message) {
  setActive(EggRewardPanel, true);
  setActive(message, true);
  setActive(rewardBackPanel, true);
}

void AdManager::OnAdShowComplete(const std::string& _adUnitId, ShowCompletionState state) {
  // Of the three endings handled for the rewarded unit, only Completed pays out; Skipped and
  // Unknown just choose a different message.
  if (_adUnitId == zoneId && state == ShowCompletionState::Completed) {
    logLine(engine().ads().name() + " Rewarded Ad Completed");
    if (goldenEggs) goldenEggs->RewardEgg();
    showRewardPanel(ExtraEggText);
    // A show completed during a running cooldown still grants its egg but does not extend the
    // wait. A coolDown of zero or less turns the wait off.
    if (coolDown > 0.f && !countdownWorking) {
      // Stores the moment the cooldown ends, not the time left: a show completed at 300 seconds
      // with the default 120 gives 420.
      remainingCooldown = static_cast<float>(time().time) + coolDown;
      countdownWorking = true;
    }
    load(zoneId);
  } else if (_adUnitId == zoneId && state == ShowCompletionState::Skipped) {
    showRewardPanel(NonExtraEggText);
    load(zoneId);
  } else if (_adUnitId == zoneId && state == ShowCompletionState::Unknown) {
    showRewardPanel(videoFailedText);
    load(zoneId);
  }
  // The interstitial is loaded again whatever its completion state.
  if (_adUnitId == interstitialId) load(interstitialId);
}

void AdManager::onFrame() {
  const float now = static_cast<float>(time().time);
  // Tested before the countdown branch, so the frame that ends a cooldown carries on to the code
  // that brings back the free-egg label.
  if (countdownWorking && now > remainingCooldown) {
    countdownWorking = false;
    if (cooldownText) cooldownText->text.clear();
  }
  if (countdownWorking) {
    // This flag is raised by a successful game-over probe. A cooldown met while it is still false
    // is dropped, and the next frame resets its end time.
    if (!InternetConnectionCheck::adsInitialized) {
      countdownWorking = false;
      return;
    }
    setActive(getFreeEggText, false);
    if (cooldownText) {
      // "\b" (code 8) is part of the label's text as the game has always written it.
      char digits[16];
      // The cast truncates, so 90.7 seconds left reads 90 and the last second reads 0. The expiry
      // test above has already ruled out a negative value.
      const int left = static_cast<int>(remainingCooldown - now);
      // to_chars writes no terminator, so the returned end pointer is what gives the length. An
      // int of 32 bits needs at most 11 characters.
      const char* end = std::to_chars(digits, digits + sizeof digits, left).ptr;
      std::string& text = cooldownText->text;
      static constexpr std::string_view kHead = "NEXT REWARD\n IN \b", kTail = " \n SECONDS";
      // The condition below must test the total length first: on a cleared label, substr from
      // beyond the end would throw.
      const std::string_view number(digits, static_cast<size_t>(end - digits));
      // Rewritten only when the seconds change, into the label's own string.
      if (text.size() != kHead.size() + number.size() + kTail.size() ||
          std::string_view(text).substr(kHead.size(), number.size()) != number ||
          std::string_view(text).substr(0, kHead.size()) != kHead) {
        text.assign(kHead);
        text.append(number);
        text.append(kTail);
      }
    }
    return;
  }
  // Reached only with no cooldown running, so cooldownEndsAt() goes back to zero.
  remainingCooldown = 0.f;
  if (!InternetConnectionCheck::adsInitialized) return;
  if (eggRewardButton) {
    eggRewardButton->interactable = true;
    if (eggRewardButton->interactable) {
      setActive(getFreeEggText, true);
      if (cooldownText) cooldownText->text.clear();
    }
  }
}

}  // namespace egg
