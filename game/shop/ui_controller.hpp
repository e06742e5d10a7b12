#pragma once
#include "platform/core/component.hpp"

namespace egg {

// The menu animator. The game flow finds it at creation; the menu's animations come with the
// run loop.
class UIController final : public Component {
public:
  void reflect(Reflector&) override {}
};

}  // namespace egg
