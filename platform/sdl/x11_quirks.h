// What the SDL backend does differently on an X display, through Xlib. Built
// only where the X11 headers are found; elsewhere the quirks are skipped and
// SDL alone serves.
#pragma once

#include <optional>

struct SDL_Window;

namespace selvane::platform::sdl {

// The widths of the frame a window manager puts around a window.
struct TFrameExtents {
  int Left = 0;
  int Right = 0;
  int Top = 0;
  int Bottom = 0;
};

#if SELVANE_X11_QUIRKS

// From now on, a request of the display connection that the X server refuses
// is passed over instead of ending the process. Only for SDL's X11 driver,
// once it has opened the display.
void PassOverRefusedXRequests();

// From now on, a lost connection to the display (the X server ended, or
// dropped the program) ends the process with DisplayLostExitCode after one
// line of the program's own on stderr, instead of Xlib's. Only for SDL's X11
// driver, once it has opened the display.
void EndOnLostDisplay();

// The frame the window manager will put around the window, asked for before
// the window is first mapped; nothing when the window is not on X, no window
// manager answers, or it gives no frame.
std::optional<TFrameExtents> AskFrameExtents(SDL_Window* window);

#else

inline void PassOverRefusedXRequests() {}
inline void EndOnLostDisplay() {}
inline std::optional<TFrameExtents> AskFrameExtents(SDL_Window*) { return std::nullopt; }

#endif

}  // namespace selvane::platform::sdl
