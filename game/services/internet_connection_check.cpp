/*
 * Runs two independent kinds of probe against the configured host. A repeating one drives the
 * no-internet panel; the other starts on entering the game-over scene and raises the static
 * adsInitialized, which AdManager reads each frame. Nothing here lowers that flag, so once it is
 * up, later game-over probes end without sending a request.
 */
#include "game/services/internet_connection_check.hpp"

#include "game/flow/level_manager.hpp"
#include "platform/app/settings.hpp"
#include "platform/engine/engine.hpp"
#include "platform/net/web_service.hpp"

namespace egg {

void InternetConnectionCheck::reflect(Reflector& r) {
  r.field("checkingInternet", checkingInternet);
  r.field("no_internet", no_internet, FieldRule::mustGive());

  r.method("CheckRoutineInternet", &InternetConnectionCheck::CheckRoutineInternet);
  r.method("CheckRoutine", &InternetConnectionCheck::CheckRoutine);
  r.method("checkInternetConnection", &InternetConnectionCheck::checkInternetConnection);
}

void InternetConnectionCheck::onCreate() { manager = scene().find<LevelManager>(); }

void InternetConnectionCheck::onStart() { invokeRepeating("CheckRoutineInternet", kFirstProbe, kProbeInterval); }

void InternetConnectionCheck::onFrame() {
  if (!manager) return;
  // checkingInternet acts as a latch: one stay in the game-over scene starts one routine instead
  // of one per frame, and leaving the scene arms it again.
  if (manager->inGameOverScene && !checkingInternet) {
    startRoutine("checkInternetConnection");
    checkingInternet = true;
  }
  if (!manager->inGameOverScene) checkingInternet = false;
}

std::shared_ptr<WebRequest> InternetConnectionCheck::request(bool withScheme) {
  const std::string& host = engine().settings().probeHost;
  // No host means no probe at all: "http://" alone would still be an address to try.
  return engine().web().get(withScheme && !host.empty() ? "http://" + host : host);
}

void InternetConnectionCheck::CheckRoutineInternet() { startRoutine(CheckRoutine()); }

Routine InternetConnectionCheck::CheckRoutine() {
  std::shared_ptr<WebRequest> probe = request(false);
  float elapsed = 0;
  while (!probe->done()) {
    elapsed += time().delta;
    // A request past half of its answer is worth waiting for, however long it takes.
    if (elapsed >= kGiveUpSeconds && probe->progress() <= kGiveUpProgress) break;
    co_await nextFrame();
  }
  // The panel is hidden only for a finished request without an error. A probe given up at 10
  // seconds with progress 0.4 is not done, so it shows the panel.
  if (no_internet) no_internet->setActive(!(probe->done() && probe->error().empty()));
}

Routine InternetConnectionCheck::checkInternetConnection() {
  // Offline, every game over would otherwise add a loop that probes for good.
  if (!gameOverProbe.expired()) co_return;
  // The pointed-to value is never read; only its lifetime matters. This local is the sole strong
  // owner, so the member must stay a weak pointer or the guard above would block every later
  // probe.
  const auto probing = std::make_shared<const char>(0);
  gameOverProbe = probing;
  while (!adsInitialized) {
    const double start = time().fixedTime;
    std::shared_ptr<WebRequest> probe = request(true);
    co_await until([&probe] { return probe->done(); });
    if (probe->error().empty()) {
      adsInitialized = true;
      co_return;
    }
    // Spacing runs from start to start: a probe that fails after 0.5 seconds is followed by a wait
    // of 1.5, while one that took 3 is repeated at once.
    const double spent = time().fixedTime - start;
    if (spent < kGameOverSpacing) co_await seconds(kGameOverSpacing - spent);
  }
}

}  // namespace egg
