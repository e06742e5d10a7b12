#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ads/ad_answers.hpp"
#include "platform/ads/ad_service.hpp"

namespace egg {

class Engine;
class Text;
class Image;
class WebRequest;

// How a shown advertisement ends. In the window the player decides (the skip control, or watching
// to the end); headless runs script it with --ad.
enum class AdScript { Player, Completed, Skipped, Unknown, Fail };
std::optional<AdScript> adScriptNamed(std::string_view name);  // "completed", "skipped", "unknown", "fail"

// The ad service the game ships with. Its units come from the game's own connectivity host: a load
// asks that host, and the unit is there a short delay after it answers. A shown unit is the
// project's own full-screen advertisement on a canvas of its own (the stage): a countdown and a
// skip control. Watching to the end reports completed, the skip control reports skipped.
class LocalAdService final : public AdService {
public:
  static constexpr double kLoadDelay = 0.5;      // seconds after the host answered
  static constexpr double kAdSeconds = 5.0;      // length of the advertisement
  static constexpr double kScriptedEndAt = 1.0;  // a scripted skip (or breakdown) comes this far in
  static constexpr const char* kSkipPath = "Advertisement/Skip";

  // Reads the probe host from game.settings() and asks through game.web() at each load.
  LocalAdService(Engine& game, AdScript script);
  ~LocalAdService() override;
  LocalAdService(const LocalAdService&) = delete;
  LocalAdService& operator=(const LocalAdService&) = delete;

  const std::string& name() const override { return name_; }
  void initialize(const std::string& gameId, bool testMode, InitializationListener* listener, LifeView guard) override;
  void load(const std::string& adUnitId, LoadListener* listener, LifeView guard) override;
  void show(const std::string& adUnitId, ShowListener* listener, LifeView guard) override;
  bool advance(double elapsedSeconds) override;
  bool showing() const override { return show_.has_value(); }

  bool isLoaded(const std::string& adUnitId) const { return loaded_.count(adUnitId) > 0; }
  // The advertisement's own canvas while one shows (for drawing it); null otherwise.
  Engine* stage() { return stage_.get(); }
  // Seconds of the advertisement still to run, while one shows.
  double secondsLeft() const;
  // The window hands the stage its pointer through this (set once; called in the stage's input
  // phase). Headless runs leave it empty and follow the script.
  std::function<void(Engine& stage)> stageInput;

private:
  struct LoadJob {
    std::string unit;
    LoadListener* listener;
    LifeView guard;
    std::shared_ptr<WebRequest> request;
    double readyAt = -1;  // the host answered: the unit arrives at this time of the service's clock
  };
  struct Showing {
    std::string unit;
    ShowListener* listener;
    LifeView guard;
    double elapsed = 0;
    bool skipped = false;
    bool clicked = false;
  };
  friend class AdStageControl;

  void stepLoads();
  void stepShow(double dt);
  void endShow(ShowCompletionState state);
  void buildStage();

  Engine& game_;
  AdScript script_;
  std::string name_ = "Eggspire Ads";
  bool initialized_ = false;
  double clock_ = 0;
  AdAnswers answers_;
  std::vector<LoadJob> loads_;
  std::set<std::string, std::less<>> loaded_;
  std::optional<Showing> show_;
  std::unique_ptr<Engine> stage_;
  Text* secondsLabel_ = nullptr;  // on the stage, which lives exactly as long as these
  Image* timerRing_ = nullptr;
};

}  // namespace egg
