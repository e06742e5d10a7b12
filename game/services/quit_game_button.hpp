#pragma once
#include "platform/core/component.hpp"

namespace egg {

// The quit confirmation's yes: the application quits (quit hooks run, the save file is written).
class QuitGameButton final : public Component {
public:
  void reflect(Reflector& r) override;
  void QuitGame();
};

}  // namespace egg
