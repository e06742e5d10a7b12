#pragma once
#include <string>

namespace egg {

// A fatal error a player must see: a game started from a desktop menu has no terminal, so the
// line goes to the log (which echoes it to standard error) and into a message box. The box
// waits for the player; true when it could be shown (there is a display to show it on).
bool reportFatalError(const std::string& message);

}  // namespace egg
