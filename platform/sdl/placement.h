// Where the SDL backend's windows go, for the program's windows and the
// message box alike: the hints they are made with, and their place centred
// on their display as the user sees them, frame included, within the
// display's work area.
#pragma once

#include "platform/sdl/x11_quirks.h"

struct SDL_Window;

namespace selvane::platform::sdl {

// The hints for the next window SDL makes: drawn through its surface in
// shared memory (the accelerated path draws the surface through OpenGL and
// recreates the window, at many times the cost), with the frame of a dialog
// or of a normal window, which the window manager decides on X11 by the
// window's type.
void HintWindowKind(bool dialog);

// The part of the window's display that windows may cover (less the panels a
// desktop keeps), as left, top, width and height; false when SDL cannot tell.
bool WorkArea(SDL_Window* window, int& x, int& y, int& width, int& height);

// Places the window so that its frame is centred on its display, and moves
// it into the work area where it would stand out of it (its top left corner
// first, for a window larger than the area). Before the first mapping SDL's
// position is the frame's corner; afterwards (clientPosition) it is the
// client area's.
void CentreFrame(SDL_Window* window, const TFrameExtents& frame, bool clientPosition);

// Centres a mapped window by the frame SDL knows by now. False, doing
// nothing, while it knows none yet (the window manager has not framed the
// window, or tells nobody how).
bool CentreByKnownFrame(SDL_Window* window);

// Brings the window forward and gives it the keyboard: through the window
// manager where one runs, and by setting the input focus itself for a
// display without one.
void GiveKeyboard(SDL_Window* window);

}  // namespace selvane::platform::sdl
