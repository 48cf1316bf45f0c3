// The SDL backend's dealings with a Wayland compositor that are not about a
// window's pixels: where its socket is, and a lost connection to it. Built
// only where libwayland-client is found; elsewhere no compositor is ever
// reached here and SDL alone decides.
#pragma once

#include <optional>
#include <string>

struct SDL_Window;
struct wl_display;

namespace selvane::platform::sdl {

// Where libwayland-client connects for these values of WAYLAND_DISPLAY and
// XDG_RUNTIME_DIR (nullptr or empty: not set): the socket WAYLAND_DISPLAY
// names (wayland-0 when it is not set) in the runtime folder, or the path it
// gives when it begins with a slash; nothing when the runtime folder is
// needed and not set.
std::optional<std::string> WaylandSocketPath(const char* waylandDisplay, const char* runtimeDir);

// Whether a Wayland compositor can be reached from this environment: a
// socket handed over in WAYLAND_SOCKET, or one at WaylandSocketPath. Only
// looks; connects to nothing.
bool WaylandReachable();

// The compositor's name as the user knows it: WAYLAND_DISPLAY, else
// "wayland-0".
std::string WaylandDisplayName();

// Tells the compositor that the shown window keeps its size, a fixed
// window's minimum and maximum: SDL 2.26's Wayland driver tells it only when
// asked after the window is shown, and a compositor that tiles windows
// (sway) then tiles this one too, stretched to its tile, where it floats a
// window of a fixed size at that size. Before the window's first picture,
// which brings it onto the screen.
void KeepWaylandWindowSize(SDL_Window* window);

// From now on, a lost connection to the compositor (it ended, or dropped
// the program) ends the process with DisplayLostExitCode after one line of
// the program's own on stderr, as a lost X server does. SDL 2.26 answers it
// with a quit, which would end the program silently with status 0 as if the
// user had closed it. For the display of SDL's Wayland driver; more calls
// for the same display do nothing more.
void EndOnLostCompositor(wl_display* display);

}  // namespace selvane::platform::sdl
