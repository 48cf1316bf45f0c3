// A window's pixels on a Wayland compositor, handed over by the backend
// itself, as x11_picture.h does for X visuals SDL cannot draw: SDL 2.26's
// Wayland driver has no surface in memory for a window and draws one through
// OpenGL, uploading the whole window at every hand-over (about 3 times the
// processor time the same window takes under Xwayland, in software GL).
//
// Here fills land in a picture of the process's own at the window's size;
// each hand-over copies only the changed rectangles into a shared-memory
// buffer of the compositor's (wl_shm), scaled to the output's whole scale,
// and commits it with those rectangles as its damage. A buffer is written
// only once the compositor has let go of it, and a new picture goes only
// when the compositor's frame callback says it wants one: rectangles that
// come meanwhile wait and go together, and nothing goes to a window no one
// sees. Built only where libwayland-client is found; elsewhere no window has
// such a picture.
#pragma once

#include <SDL.h>

#include <memory>

namespace selvane::platform::sdl {

#if SELVANE_WAYLAND

class TWaylandPicture {
 public:
  // For a window of SDL's Wayland driver; nothing for any other, or where
  // the compositor offers no shared memory or sub-surfaces.
  static std::unique_ptr<TWaylandPicture> Make(SDL_Window* window);
  ~TWaylandPicture();
  TWaylandPicture(const TWaylandPicture&) = delete;
  TWaylandPicture& operator=(const TWaylandPicture&) = delete;

  // The pixels at the window's size now, in the compositor's logical
  // pixels, as an SDL surface to fill; made anew (black) when the size
  // differs from the last. Nothing when memory runs out.
  SDL_Surface* Surface(int width, int height);
  // Hands the rectangles of the surface to the compositor, now or at its
  // next frame callback. False when no buffer could be had for them.
  bool HandOver(const SDL_Rect* rects, int count);

 private:
  struct TState;
  explicit TWaylandPicture(std::unique_ptr<TState> state);
  std::unique_ptr<TState> State_;
};

#else

class TWaylandPicture {
 public:
  static std::unique_ptr<TWaylandPicture> Make(SDL_Window*) { return nullptr; }
  SDL_Surface* Surface(int, int) { return nullptr; }
  bool HandOver(const SDL_Rect*, int) { return false; }
};

#endif

}  // namespace selvane::platform::sdl
