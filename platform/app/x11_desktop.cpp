/*
 * Asks the X server itself whether a window manager is running and how large a window is, over
 * SDL's connection or one opened for the call. The manager check swaps Xlib's process-wide error
 * handler for a moment and learns of a failure through a file-level flag. Without SDL's X11 driver
 * in the build, stubs answer false.
 */
#include "platform/app/x11_desktop.hpp"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

namespace egg {

#if defined(SDL_VIDEO_DRIVER_X11)
namespace {

bool x11Info(SDL_Window* window, SDL_SysWMinfo& info) {
  // SDL fills the struct only when the caller has first stated the version it was built against.
  SDL_VERSION(&info.version);
  return window && SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11;
}

// The window a running manager names on the root and on itself; None when there is none.
::Window supportingWindow(Display* d, ::Window of, Atom check) {
  Atom type = None;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  ::Window named = None;
  // Xlib returns 32-bit items as longs, so the data can be read as a ::Window even where long has
  // 64 bits.
  if (XGetWindowProperty(d, of, check, 0, 1, False, XA_WINDOW, &type, &format, &items, &after, &data) == Success &&
      type == XA_WINDOW && format == 32 && items == 1 && data)
    named = *reinterpret_cast<::Window*>(data);
  if (data) XFree(data);
  return named;
}

bool x11Failed = false;
// Stands in for Xlib's default handler, which would end the process on a BadWindow error.
int noteFailure(Display*, XErrorEvent*) {
  x11Failed = true;
  return 0;
}

bool withoutManager(Display* d) {
  const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return true;
  const ::Window named = supportingWindow(d, DefaultRootWindow(d), check);
  if (named == None) return true;
  // A manager that has gone may leave its name on the root: the window it named must name itself.
  XSync(d, False);
  // The sync above leaves errors from earlier requests to the previous handler, so they do not set
  // this flag.
  x11Failed = false;
  auto* previous = XSetErrorHandler(noteFailure);
  const ::Window self = supportingWindow(d, named, check);
  XSync(d, False);
  XSetErrorHandler(previous);
  return x11Failed || self != named;
}

}  // namespace

bool x11WithoutWindowManager(SDL_Window* window) {
  SDL_SysWMinfo info;
  if (!x11Info(window, info)) return false;
  return withoutManager(info.info.x11.display);
}

bool x11WithoutWindowManager(const char* display) {
  Display* d = XOpenDisplay(display);
  if (!d) return true;
  const bool without = withoutManager(d);
  XCloseDisplay(d);
  return without;
}

bool x11WindowSize(SDL_Window* window, int& width, int& height) {
  SDL_SysWMinfo info;
  if (!x11Info(window, info)) return false;
  XWindowAttributes a;
  // Zero means the query failed; width and height then keep the caller's values.
  if (!XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &a)) return false;
  width = a.width;
  height = a.height;
  return true;
}

#else

bool x11WithoutWindowManager(SDL_Window*) { return false; }
bool x11WithoutWindowManager(const char*) { return false; }
bool x11WindowSize(SDL_Window*, int&, int&) { return false; }

#endif

}  // namespace egg
