#pragma once
#include "platform/net/web_service.hpp"

namespace egg {

// The web of an engine nobody gave a network: every request fails at once, before any poll,
// and nothing leaves the process.
class NullWebService final : public WebService {
public:
  static constexpr const char* kError = "no web access in this engine";

  void poll() override {}
  size_t inFlight() const override { return 0; }
  std::string sceneAddress(const std::string& fromSceneData) const override { return fromSceneData; }

private:
  std::shared_ptr<WebRequest> start(std::string url, const RequestOptions&) override {
    return failedAtOnce(std::move(url), kError);
  }
};

}  // namespace egg
