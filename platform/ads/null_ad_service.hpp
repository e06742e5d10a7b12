#pragma once
#include <string>

#include "platform/ads/ad_answers.hpp"
#include "platform/ads/ad_service.hpp"

namespace egg {

// The ads of an engine that has none: initialising fails, so every load and show fails as on a
// service that could not start. Answers come on the next advance, as any service's do; nothing
// ever covers the screen.
class NullAdService final : public AdService {
public:
  const std::string& name() const override { return name_; }
  void initialize(const std::string& gameId, bool testMode, InitializationListener* listener, LifeView guard) override;
  void load(const std::string& adUnitId, LoadListener* listener, LifeView guard) override;
  void show(const std::string& adUnitId, ShowListener* listener, LifeView guard) override;
  bool advance(double elapsedSeconds) override;
  bool showing() const override { return false; }

private:
  std::string name_ = "No ad service";
  AdAnswers answers_;
};

}  // namespace egg
