/*
 * Registers QuitGame by name and passes its call to the engine's quit.
 */
#include "game/services/quit_game_button.hpp"

#include "platform/engine/engine.hpp"

namespace egg {

void QuitGameButton::reflect(Reflector& r) { r.method("QuitGame", &QuitGameButton::QuitGame); }

void QuitGameButton::QuitGame() { engine().quit(); }

}  // namespace egg
