#pragma once
#include <memory>
#include <string>

#include "platform/core/component.hpp"

namespace egg {

class LevelManager;
class WebRequest;

// Watches whether the internet can be reached: a probe every 2 seconds shows or hides the
// no-internet panel, and each game over probes until one succeeds, which lets the ads in. One
// game-over probe at a time: an entry while one still probes leaves it to that one.
class InternetConnectionCheck final : public Component {
public:
  static constexpr double kFirstProbe = 0.3, kProbeInterval = 2.0;
  static constexpr float kGiveUpSeconds = 10.f, kGiveUpProgress = 0.5f;
  static constexpr double kGameOverSpacing = 2.0;

  static inline bool adsInitialized = false;
  bool checkingInternet = false;

private:
  Ref<LevelManager> manager;
  // Held by the running game-over probe; expires when its routine ends, however it ends.
  std::weak_ptr<const char> gameOverProbe;

public:
  ObjectRef no_internet;

  void reflect(Reflector& r) override;
  void onCreate() override;
  void onStart() override;
  void onFrame() override;

  Routine checkInternetConnection();

private:
  void CheckRoutineInternet();
  Routine CheckRoutine();
  // A request to the probe host setting; without a host it fails at once.
  std::shared_ptr<WebRequest> request(bool withScheme);
};

}  // namespace egg
