#pragma once
#include <string>

#include "platform/core/component.hpp"

namespace egg {

class CharController;
class LevelManager;
class GameOverMenu;
class Text;

// Says what ended a run: the hazard the egg touched or a fall into the killing volume, and the
// tower piece it happened on. It keeps the piece the egg last stood on and counts the landings on
// new pieces, so a balance run can follow the egg piece by piece from the trace.
class DeathCause final : public Component {
public:
  ObjectRef killZone;   // the volume under the tower: touching it is a fall
  Ref<Text> causeText;  // the short cause shown on the game-over screen
  std::string piece;    // template of the piece stood on last, or of the one holding the hazard
  int landings = 0;     // landings on a piece other than the one stood on before, since the start
  std::string cause;    // empty while the egg lives; "fall" or the hazard's template once it died
  std::string hazard;   // the object that ended the run

  void reflect(Reflector& r) override;
  void onStart() override;
  void onPhysicsStep() override;
  void onFrame() override;

  // The words the game-over screen shows for a cause.
  static std::string describe(const std::string& cause);

private:
  void watch();
  void noteGround();
  void findKiller();

  Ref<CharController> egg_;
  Ref<LevelManager> manager_;
  Ref<GameOverMenu> menu_;
  ObjectRef standingOn_;
  bool playing_ = false;
  bool sawGameOver_ = false;
};

}  // namespace egg
