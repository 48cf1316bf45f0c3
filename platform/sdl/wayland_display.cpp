// Where the compositor is, and the end of a program that lost it.
#include "platform/sdl/wayland_display.h"

#include <SDL.h>
#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#if SELVANE_WAYLAND
#include <wayland-client-core.h>
#endif

#include "platform/errors.h"

namespace selvane::platform::sdl {

namespace {

bool Set(const char* value) { return value && *value; }

}  // namespace

std::optional<std::string> WaylandSocketPath(const char* waylandDisplay, const char* runtimeDir) {
  const std::string name = Set(waylandDisplay) ? waylandDisplay : "wayland-0";
  if (name.front() == '/') return name;
  if (!Set(runtimeDir)) return std::nullopt;
  return std::string(runtimeDir) + "/" + name;
}

bool WaylandReachable() {
  if (Set(std::getenv("WAYLAND_SOCKET"))) return true;
  const auto path = WaylandSocketPath(std::getenv("WAYLAND_DISPLAY"), std::getenv("XDG_RUNTIME_DIR"));
  struct stat info {};
  return path && stat(path->c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
}

std::string WaylandDisplayName() {
  const char* name = std::getenv("WAYLAND_DISPLAY");
  return Set(name) ? name : "wayland-0";
}

void KeepWaylandWindowSize(SDL_Window* window) {
  int width = 0, height = 0;
  SDL_GetWindowSize(window, &width, &height);
  // For a window that is not resizable SDL tells its own size as both.
  SDL_SetWindowMinimumSize(window, width, height);
}

#if SELVANE_WAYLAND

namespace {

// SDL's Wayland driver sends its quit when a read or a dispatch on the
// connection fails; a connection in error has failed for good.
int EndIfLost(void* display, SDL_Event* event) {
  if (event->type != SDL_QUIT || wl_display_get_error(static_cast<wl_display*>(display)) == 0) return 1;
  std::fprintf(stderr, "%s: lost the connection to the display %s\n", program_invocation_short_name,
               WaylandDisplayName().c_str());
  _exit(DisplayLostExitCode);
}

}  // namespace

void EndOnLostCompositor(wl_display* display) {
  // One watch for each display, however many windows ask.
  SDL_DelEventWatch(EndIfLost, display);
  SDL_AddEventWatch(EndIfLost, display);
}

#else

void EndOnLostCompositor(wl_display*) {}

#endif

}  // namespace selvane::platform::sdl
