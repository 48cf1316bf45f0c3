// Two ways of drawing on an X window through Xlib where SDL's window surface
// does not serve:
//   - the window's pixels in the display's own layout, for a pixel format
//     SDL's surfaces do not know, such as the 30-bit colour (10 bits a
//     channel) that screens for 10-bit monitors run: our 8-bit channels are
//     converted as they are filled, and the changed rectangles are put on
//     the window;
//   - no pixels at all, for a window too large to hold them (a screen
//     saver may be given one of 32767 by 32767): each fill is a request for
//     the display to fill, which draws only what its screens show.
// Built only where the X11 headers are found; elsewhere no window has
// either.
#pragma once

#include <SDL.h>

#include <memory>
#include <string>

#include "platform/types.h"

namespace selvane::platform::sdl {

#if SELVANE_X11_QUIRKS

// Our 8-bit channels at the nearest levels of the display's.
class TX11Colours {
 public:
  // False for a visual whose masks are not runs of bits.
  bool Take(unsigned long redMask, unsigned long greenMask, unsigned long blueMask);
  Uint32 Pixel(TColor color) const {
    return Red_[RedOf(color)] | Green_[GreenOf(color)] | Blue_[BlueOf(color)];
  }

 private:
  Uint32 Red_[256] = {};
  Uint32 Green_[256] = {};
  Uint32 Blue_[256] = {};
};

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
  Uint32 Pixel(TColor color) const { return Colours_.Pixel(color); }
  // Puts the rectangles of the surface on the window, in one round trip.
  bool HandOver(const SDL_Rect* rects, int count);

 private:
  struct TState;
  explicit TX11Picture(std::unique_ptr<TState> state);

  std::unique_ptr<TState> State_;
  TX11Colours Colours_;
};

// Fills asked of the display, for a window whose pixels we do not hold.
class TX11Fills {
 public:
  // For a window on X whose visual has red, green and blue masks, of any
  // depth; nothing for any other.
  static std::unique_ptr<TX11Fills> Make(SDL_Window* window);
  ~TX11Fills();
  TX11Fills(const TX11Fills&) = delete;
  TX11Fills& operator=(const TX11Fills&) = delete;

  Uint32 Pixel(TColor color) const { return Colours_.Pixel(color); }
  // Queued with the requests before it; the display has it by HandOver.
  void Fill(const SDL_Rect& area, Uint32 pixel);
  // Sends what is queued and waits until the display has drawn it, as a
  // hand-over of pixels does.
  void HandOver();

 private:
  struct TState;
  explicit TX11Fills(std::unique_ptr<TState> state);

  std::unique_ptr<TState> State_;
  TX11Colours Colours_;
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

class TX11Fills {
 public:
  static std::unique_ptr<TX11Fills> Make(SDL_Window*) { return nullptr; }
  Uint32 Pixel(TColor) const { return 0; }
  void Fill(const SDL_Rect&, Uint32) {}
  void HandOver() {}
};

inline std::string X11ColourDescription(SDL_Window*) { return {}; }
inline std::string X11WhyNotDrawable(SDL_Window*) { return {}; }

#endif

}  // namespace selvane::platform::sdl
