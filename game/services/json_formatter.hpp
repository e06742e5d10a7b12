#pragma once
#include <memory>
#include <string>

#include "platform/core/component.hpp"

namespace egg {

class WebRequest;

// Fetches one address at start and waits for the answer; nothing in the game depends on what
// comes back. Survives scene loads.
class JSONFormatter final : public Component {
public:
  struct AttackInfo {
    float damage = 0.f;
    float reload = 0.f;
  };

  void reflect(Reflector& r) override;
  void onCreate() override;
  void onStart() override;

  Routine GetFacebookReward();

  // The latest request, for whoever wants to look at the answer.
  const WebRequest* request() const { return request_.get(); }

private:
  std::string JSONLink;
  std::shared_ptr<WebRequest> request_;
};

}  // namespace egg
