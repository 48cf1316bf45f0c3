// The wait on the X connection. SDL_WaitEventTimeout on X11 pumps SDL's event
// queue, which reads the connection and flushes Xlib's requests, around the
// one poll that sleeps: at a wake-up a millisecond, as the animation's timer
// gives, those reads that mostly find nothing are much of what the window
// costs. Here the poll is the backend's own (display_wait.h). Only Xlib's
// public XFlush, XEventsQueued and ConnectionNumber.
#include "platform/sdl/x11_wait.h"

#include <SDL.h>

#if SELVANE_X11_QUIRKS
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <poll.h>
#endif

namespace selvane::platform::sdl {

#if SELVANE_X11_QUIRKS

std::unique_ptr<TX11Wait> TX11Wait::For(SDL_Window* window, int wake) {
  if (!Wanted()) return nullptr;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
  return std::unique_ptr<TX11Wait>(new TX11Wait(info.info.x11.display, ConnectionNumber(info.info.x11.display), wake));
}

bool TX11Wait::Sleep(int waitMs) const {
  Display* display = static_cast<Display*>(Display_);
  // What Xlib holds yet goes out before the sleep, as SDL's wait sends it.
  // XFlush also reads the connection, mostly finding nothing: some 2,700
  // system calls a second in the running animation, within the noise of its
  // share of a core, and no reach into Xlib's private buffer to save them.
  XFlush(display);
  if (XEventsQueued(display, QueuedAlready) > 0) return true;
  // The stop signals are held back, so none cuts the sleep short: one that
  // comes makes the wake descriptor readable.
  pollfd ready[2] = {{Connection_, POLLIN, 0}, {Wake_, POLLIN, 0}};
  if (poll(ready, Wake_ >= 0 ? 2 : 1, waitMs) <= 0) return false;
  return (ready[0].revents & (POLLIN | POLLERR | POLLHUP)) != 0;
}

#else

std::unique_ptr<TX11Wait> TX11Wait::For(SDL_Window*, int) { return nullptr; }
bool TX11Wait::Sleep(int) const { return true; }

#endif

}  // namespace selvane::platform::sdl
