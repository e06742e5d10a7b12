#pragma once

struct SDL_Window;

namespace egg {

// What SDL does not say about an X11 desktop. On any other video system both answer false.

// True when no window manager runs on the window's X display: nobody there acts on a request
// for fullscreen, so a window that wants to cover the screen has to move and size itself.
bool x11WithoutWindowManager(SDL_Window* window);
// The same for an X display named like DISPLAY, asked on a connection of its own (true when the
// display cannot be reached): before any window is made there.
bool x11WithoutWindowManager(const char* display);

// The window's size as the X server has it (SDL keeps its own idea, which can differ for a
// while, or for good when a request is ignored); false when it cannot be asked.
bool x11WindowSize(SDL_Window* window, int& width, int& height);

}  // namespace egg
