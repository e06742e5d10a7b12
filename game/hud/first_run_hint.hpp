#pragma once
#include "platform/core/component.hpp"

namespace egg {

class CharController;
class LevelManager;

// How to jump, shown while a first run is played until the egg's first jump. A first run is a
// launch that found no best distance stored: such a player has never finished a run. The pause
// panel and the quit question hide it, since no tap can jump then.
class FirstRunHint final : public Component {
public:
  ObjectRef hint;

  void reflect(Reflector& r) override;
  void onStart() override;
  void onFrame() override;

  bool firstRun() const { return firstRun_; }

private:
  Ref<LevelManager> manager;
  Ref<CharController> player;
  bool firstRun_ = false;
  bool jumped_ = false;
};

}  // namespace egg
