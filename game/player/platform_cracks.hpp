#pragma once
#include <string>

#include "platform/core/component.hpp"

namespace egg {

class Renderer;

// The cracks drawn over a breaking platform: shown while the platform itself is drawn, gone with
// it when it breaks, so they never hang in the air over the falling pieces.
class PlatformCracks final : public Component {
public:
  std::string cracksChild = "Cracks";

  void reflect(Reflector& r) override;
  void onStart() override;
  void onLateFrame() override;

private:
  ObjectRef cracks_;
  Renderer* platform_ = nullptr;
};

}  // namespace egg
