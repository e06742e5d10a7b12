#include "app/browser_loop.hpp"

#include <emscripten.h>

#include <exception>
#include <string>

#include "platform/app/fatal_error.hpp"

namespace egg {

namespace {

void step(void* user) {
  auto* game = static_cast<WindowedGame*>(user);
  try {
    if (game->frame()) return;
    game->finish();
  } catch (const std::exception& e) {
    reportFatalError(e.what());
  }
  emscripten_cancel_main_loop();
  delete game;
  EM_ASM({
    if (Module.eggspireEnded) Module.eggspireEnded();
  });
}

}  // namespace

void playInBrowser(std::unique_ptr<WindowedGame> game) {
  // 0: the browser's own frame rate; false: main returns, the page keeps running the loop.
  emscripten_set_main_loop_arg(step, game.release(), 0, false);
}

}  // namespace egg
