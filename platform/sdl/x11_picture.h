// The window's pixels on an X display whose pixel format SDL's window
// surfaces do not know, such as the 30-bit colour (10 bits a channel) that
// screens for 10-bit monitors run: our 8-bit channels are converted to the
// display's own layout as they are filled, and the changed rectangles are put
// on the window through Xlib. Built only where the X11 headers are found;
// elsewhere no window has such a picture.
#pragma once

#include <SDL.h>

#include <memory>
#include <string>

#include "platform/types.h"

namespace selvane::platform::sdl {

#if SELVANE_X11_QUIRKS

class TX11Picture {
 public:
  // For a window on X whose visual has red, green and blue masks and 32 bits
  // a pixel; nothing for any other (a palette, or not on X).
  static std::unique_ptr<TX11Picture> Make(SDL_Window* window);
  ~TX11Picture();
  TX11Picture(const TX11Picture&) = delete;
  TX11Picture& operator=(const TX11Picture&) = delete;

  // The pixels at the window's size now, as an SDL surface whose 32-bit
  // values are the display's own: fills take Pixel(colour). Made anew when
  // the size differs from the last; nothing when memory runs out.
  SDL_Surface* Surface(int width, int height);
  Uint32 Pixel(TColor color) const {
    return Red_[RedOf(color)] | Green_[GreenOf(color)] | Blue_[BlueOf(color)];
  }
  // Puts the rectangles of the surface on the window, in one round trip.
  bool HandOver(const SDL_Rect* rects, int count);

 private:
  struct TState;
  explicit TX11Picture(std::unique_ptr<TState> state);

  std::unique_ptr<TState> State_;
  Uint32 Red_[256] = {};
  Uint32 Green_[256] = {};
  Uint32 Blue_[256] = {};
};

// The display's colours in a few words ("8-bit colour through a palette"),
// for saying why a window cannot show the picture; empty when not on X.
std::string X11ColourDescription(SDL_Window* window);

// Why the picture cannot be drawn on this window at all, as a message says
// it; empty when it can be, or when the window is not on X. A window that
// takes input only has no pixels, and one of a palette or of greys no colours
// of the picture's kind. SDL's surface takes either without a word, and
// whatever is put there shows nothing, or nothing right.
std::string X11WhyNotDrawable(SDL_Window* window);

#else

class TX11Picture {
 public:
  static std::unique_ptr<TX11Picture> Make(SDL_Window*) { return nullptr; }
  SDL_Surface* Surface(int, int) { return nullptr; }
  Uint32 Pixel(TColor) const { return 0; }
  bool HandOver(const SDL_Rect*, int) { return false; }
};

inline std::string X11ColourDescription(SDL_Window*) { return {}; }
inline std::string X11WhyNotDrawable(SDL_Window*) { return {}; }

#endif

}  // namespace selvane::platform::sdl
