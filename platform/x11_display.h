// The display SDL shows the windows on, and what SDL leaves undone there.
//
// Apart from the window's unit because the X headers define short macro
// names (None, Always, Status...): the only unit of the program that
// includes X11.
#pragma once

struct SDL_Window;

// Starts SDL's video (pairs with SDL_QuitSubSystem(SDL_INIT_VIDEO)) on the
// display DISPLAY or WAYLAND_DISPLAY names, and only there: when neither
// can be opened, SDL would go on with a driver that shows nothing, and a
// dialog there would wait for an answer no one can give. False then, told
// once on standard error; every later call fails at once, untold. An
// SDL_VIDEODRIVER set outside is obeyed as it is.
//
// Once the X display is open, losing its connection (the server ends)
// ends the process with exit status 1 and a line on standard error: there
// is nothing left to show the play on or take its keys from.
bool StartDisplayVideo();

// True once StartDisplayVideo found no display.
bool NoDisplayToShowOn();

// For a window of the X video driver on a display with no EWMH window
// manager: moves and sizes the window over the whole display and raises
// it. Nothing happens otherwise (a window manager does it itself). With no
// window manager nobody acts on a window's request for full screen. Window
// thread only.
void CoverDisplayWithoutWindowManager(SDL_Window* pWindow);
