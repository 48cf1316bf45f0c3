// The wait on the compositor's connection. libwayland-client lets several
// readers share a connection by announcing a read first
// (wl_display_prepare_read), which fails while SDL's queue holds events
// already read: those are SDL's pump's to dispatch, at once. Otherwise what
// is to go out goes, the poll sleeps, and what came is read into the queues,
// for SDL's pump to dispatch; the picture's frame callbacks and buffer
// releases (wayland_picture.h) are among them. A connection that the
// compositor closed reads as an error, which SDL's pump turns into a quit,
// and wayland_display.h into the program's end.
#include "platform/sdl/wayland_wait.h"

#include <SDL.h>

#if SELVANE_WAYLAND
#include <SDL_syswm.h>
#include <poll.h>
#include <wayland-client-core.h>
#endif

namespace selvane::platform::sdl {

#if SELVANE_WAYLAND

std::unique_ptr<TWaylandWait> TWaylandWait::For(SDL_Window* window, int wake) {
  if (!Wanted()) return nullptr;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_WAYLAND) return nullptr;
  return std::unique_ptr<TWaylandWait>(new TWaylandWait(info.info.wl.display, wake));
}

bool TWaylandWait::Sleep(int waitMs) const {
  wl_display* display = static_cast<wl_display*>(Display_);
  if (wl_display_prepare_read(display) != 0) return true;
  // A flush that cannot send everything (the compositor is slow to read)
  // leaves the rest for the next one.
  wl_display_flush(display);
  // The stop signals are held back, so none cuts the sleep short: one that
  // comes makes the wake descriptor readable.
  pollfd ready[2] = {{wl_display_get_fd(display), POLLIN, 0}, {Wake_, POLLIN, 0}};
  const bool connection =
      poll(ready, Wake_ >= 0 ? 2 : 1, waitMs) > 0 && (ready[0].revents & (POLLIN | POLLERR | POLLHUP)) != 0;
  if (connection) {
    wl_display_read_events(display);
  } else {
    wl_display_cancel_read(display);
  }
  return connection;
}

#else

std::unique_ptr<TWaylandWait> TWaylandWait::For(SDL_Window*, int) { return nullptr; }
bool TWaylandWait::Sleep(int) const { return true; }

#endif

}  // namespace selvane::platform::sdl
