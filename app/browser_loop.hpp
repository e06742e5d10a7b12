#pragma once
#include <memory>

#include "app/windowed_game.hpp"

namespace egg {

// Hands the game to the browser, which calls one frame per display refresh: the page must get
// control back between frames. Returns at once; the game lives until it ends by itself.
void playInBrowser(std::unique_ptr<WindowedGame> game);

}  // namespace egg
