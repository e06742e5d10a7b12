#pragma once
#include "platform/core/component.hpp"

namespace egg {

// The full-screen transition that covers the continue and reset flows. The game flow finds it
// at creation; its pictures and fades come with the run loop.
class ScreenTransition final : public Component {
public:
  void reflect(Reflector&) override {}
};

}  // namespace egg
