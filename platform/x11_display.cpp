#include "platform/x11_display.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/test_seams.h"

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

namespace {

std::atomic<bool> s_bNoDisplay{false};

#if defined(SDL_VIDEO_DRIVER_X11)
// Xlib's own handler would call exit() from the window thread while the
// game's threads run on, and the process's destructors would race them; the
// process ends here instead, at once. Saves are written whole or not at all.
int EndOnLostConnection(Display* pDisplay) {
  std::fprintf(stderr, "tarvolin4: the connection to the display \"%s\" was lost; the program ends\n",
               pDisplay ? DisplayString(pDisplay) : "");
  ::_exit(1);
}
#endif

// The drivers of the displays the environment names, in SDL's own order.
std::string DisplayDrivers() {
  std::string s;
  if (!EnvText("DISPLAY").empty()) s = "x11";
  if (!EnvText("WAYLAND_DISPLAY").empty()) s += s.empty() ? "wayland" : ",wayland";
  return s;
}

}  // namespace

bool NoDisplayToShowOn() { return s_bNoDisplay.load(); }

bool StartDisplayVideo() {
  if (s_bNoDisplay.load()) return false;
  // SIGTERM must end the process at once (the single-instance rule
  // terminates the other copy); SDL would turn it into a quit event.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // Ignored when SDL_VIDEODRIVER is set outside: that is obeyed.
  const std::string drivers = DisplayDrivers();
  if (!drivers.empty()) SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    s_bNoDisplay = true;
    std::fprintf(stderr,
                 "tarvolin4: no display can be opened (DISPLAY=\"%s\" WAYLAND_DISPLAY=\"%s\"); "
                 "TARVOLIN4_HEADLESS=1 runs without one\n",
                 EnvText("DISPLAY").c_str(), EnvText("WAYLAND_DISPLAY").c_str());
    return false;
  }
#if defined(SDL_VIDEO_DRIVER_X11)
  // SDL opens the display through the same Xlib as ours.
  const char* pszDriver = SDL_GetCurrentVideoDriver();
  if (pszDriver && std::strcmp(pszDriver, "x11") == 0) XSetIOErrorHandler(&EndOnLostConnection);
#endif
  return true;
}

#if defined(SDL_VIDEO_DRIVER_X11)

namespace {

// An EWMH window manager names its check window on the root window.
bool HasWindowManager(Display* pDisplay) {
  const Atom check = XInternAtom(pDisplay, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return false;
  Atom type = None;
  int nFormat = 0;
  unsigned long nItems = 0;
  unsigned long nLeft = 0;
  unsigned char* pData = nullptr;
  const bool bRead = XGetWindowProperty(pDisplay, DefaultRootWindow(pDisplay), check, 0, 1, False, XA_WINDOW, &type,
                                        &nFormat, &nItems, &nLeft, &pData) == Success;
  const bool bFound = bRead && pData && nItems == 1;
  if (pData) XFree(pData);
  return bFound;
}

}  // namespace

void CoverDisplayWithoutWindowManager(SDL_Window* pWindow) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!pWindow || !SDL_GetWindowWMInfo(pWindow, &info) || info.subsystem != SDL_SYSWM_X11) return;
  Display* pDisplay = info.info.x11.display;
  if (HasWindowManager(pDisplay)) return;
  SDL_Rect bounds;
  if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(pWindow), &bounds) != 0) return;
  const ::Window w = info.info.x11.window;
  XMoveResizeWindow(pDisplay, w, bounds.x, bounds.y, static_cast<unsigned>(bounds.w), static_cast<unsigned>(bounds.h));
  XRaiseWindow(pDisplay, w);
  XFlush(pDisplay);
}

#else

void CoverDisplayWithoutWindowManager(SDL_Window*) {}

#endif
