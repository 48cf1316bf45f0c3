// The whole scale of an X desktop (platform/desktop_scale.h): what a program
// started there is told, read once at its start. Built only where the X11
// headers are found; elsewhere an X desktop is taken at scale 1.
#pragma once

namespace selvane::platform::sdl {

#if SELVANE_X11_QUIRKS

// GDK_SCALE where set to a whole number, else Xft.dpi / 96 from the resource
// database of the display DISPLAY names (what GNOME, KDE and xrdb set there),
// else 1, as the whole factor of platform/desktop_scale.h.
int X11DesktopScale();

#else

inline int X11DesktopScale() { return 1; }

#endif

}  // namespace selvane::platform::sdl
