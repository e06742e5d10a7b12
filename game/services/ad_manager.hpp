#pragma once
#include <string>

#include "platform/ads/ad_service.hpp"
#include "platform/core/component.hpp"
#include "platform/ui/ui_widgets.hpp"

namespace egg {

class GoldeEggCounter;

// The game's side of the ad service: it keeps an interstitial and a rewarded unit loaded, shows
// the rewarded one from the reward button, grants a golden egg for every one watched to the end,
// shows the outcome on the reward panel and runs the cooldown label after a granted egg.
class AdManager final : public Component, public InitializationListener, public LoadListener, public ShowListener {
private:
  Ref<GoldeEggCounter> goldenEggs;

public:
  Ref<Button> eggRewardButton;
  ObjectRef EggRewardPanel;
  ObjectRef ExtraEggText;
  ObjectRef NonExtraEggText;
  ObjectRef videoFailedText;
  ObjectRef rewardBackPanel;
  ObjectRef getFreeEggText;
  Ref<Text> cooldownText;
  float coolDown = 120.f;

private:
  float remainingCooldown = 0.f;

public:
  std::string zoneId = "Rewarded_Android";
  std::string interstitialId = "Interstitial_Android";

private:
  std::string androidGameID;
  int refusedRewardShows_ = 0;

public:
  bool countdownWorking = false;
  static inline Ref<AdManager> instance;

  void reflect(Reflector& r) override;
  void onCreate() override;
  void onStart() override;
  void onFrame() override;

  void ShowInterstitialAd();
  // The reward panel's close control: the panel, its three messages and its backdrop go.
  void CloseRewardPanel();

  void OnInitializationComplete() override;
  void OnInitializationFailed(InitializationError error, const std::string& message) override;
  void OnAdLoaded(const std::string& adUnitId) override;
  void OnAdFailedToLoad(const std::string& _adUnitId, LoadError error, const std::string& message) override;
  void OnAdShowFailure(const std::string& _adUnitId, ShowError error, const std::string& message) override;
  void OnAdShowStart(const std::string& _adUnitId) override;
  void OnAdShowClick(const std::string& _adUnitId) override;
  void OnAdShowComplete(const std::string& _adUnitId, ShowCompletionState showCompletionState) override;

  float cooldownEndsAt() const { return remainingCooldown; }
  const std::string& gameId() const { return androidGameID; }
  // Rewarded shows the service turned down (not loaded, offline, ...): no advertisement came.
  int refusedRewardShows() const { return refusedRewardShows_; }

private:
  void OpenReward();
  void load(const std::string& unit);
  void showRewardPanel(ObjectRef& message);
};

}  // namespace egg
