// A fatal error reaches the log and a message box; with no display to show the box on, the log
// says the box could not be shown, and the call returns at once instead of waiting for a player.
#include "platform/app/fatal_error.hpp"

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdlib>
#include <string>

#include "platform/core/log.hpp"

namespace egg {
namespace {

bool logged(const std::string& text) {
  for (const std::string& l : Log::instance().lines())
    if (l.find(text) != std::string::npos) return true;
  return false;
}

TEST(FatalError, GoesToTheLogAndTriesAMessageBox) {
  // Neither a display for a real box nor a window: the dummy driver has no boxes of its own.
  ::unsetenv("DISPLAY");
  ::unsetenv("WAYLAND_DISPLAY");
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  Log::instance().clearKept();
  EXPECT_FALSE(reportFatalError("cannot open the scene file /nowhere/game.json"));
  EXPECT_TRUE(logged("eggspire: cannot open the scene file /nowhere/game.json"));
  EXPECT_TRUE(logged("(the message box could not be shown: ")) << "the box was never tried";
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  SDL_ResetHint(SDL_HINT_VIDEODRIVER);
}

}  // namespace
}  // namespace egg
