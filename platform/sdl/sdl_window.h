// One window of the SDL backend and the pixels it shows: where fills land,
// what of them is still to reach the display, and when it goes there.
//
// Fills are painted into the window's surface at once, so the picture in
// memory is always the newest; the area they changed is handed to the display
// at most once per refresh of the display the window is on (a monitor shows
// no more), and at once after an exposure, so what the user sees is never
// more than one refresh behind. Each hand-over is one request to the display
// for all the changed rows together, the rows grouped into a few rectangles
// that cover little more than what changed.
//
// A window larger than an 8K screen (7680 by 4320 pixels' worth; a screen
// saver may be given one of 32767 by 32767, 4 GB of pixels) holds no pixels
// of ours: each fill is asked of the display as it comes, and the display
// draws only what its screens show. The program's memory then stays about
// what it is for a small window, whatever the window's size.
//
// A window made larger than its client size (a window manager may make even
// a fixed window fullscreen) shows the client area centred; fills keep the
// client's coordinates, and a fill that covers the whole client area, as the
// background before a paint event does, covers the margins too. A window the
// program is given has no client size of its own: its client area is the
// whole window, whatever size it has.
#pragma once

#include <SDL.h>

#include <memory>
#include <vector>

#include "platform/backend.h"
#include "platform/sdl/monotonic_clock.h"

namespace selvane::platform::sdl {

class TX11Picture;
class TX11Fills;
class TWaylandPicture;

class TSdlWindow {
 public:
  // Takes over drawing on an SDL window (which stays the caller's to
  // destroy). Throws EDisplayUnavailable when the window's display cannot
  // show the picture. A client size of 0 by 0: the whole window, as it
  // grows or shrinks.
  TSdlWindow(SDL_Window* window, int clientWidth, int clientHeight);
  ~TSdlWindow();
  TSdlWindow(const TSdlWindow&) = delete;
  TSdlWindow& operator=(const TSdlWindow&) = delete;

  // Fills client pixels; those outside the client area or the window are
  // left out. Throws EOutOfResources when the window cannot be drawn on.
  void Fill(const TRect& rect, TColor color);
  // What was filled is handed to the display now if it is due, else held
  // back for HandOverIfDue. False when the window's surface was lost
  // (resized, replaced) and what was drawn is gone: the picture must be
  // drawn again, and what comes next is handed over at once.
  bool Flush(TNanoseconds now);
  // Hands over what is held back once it is due.
  void HandOverIfDue(TNanoseconds now);
  // When HandOverIfDue has something to do; nothing when nothing is held.
  bool HandOverPending() const { return PendingTop_ < PendingBottom_; }
  TNanoseconds HandOverDue() const { return AtOnce_ > 0 ? 0 : NextHandOver_; }

  // One of SDL's window events for this window (SDL_WINDOWEVENT_...), before
  // the toolkit sees it.
  void Notice(Uint8 windowEvent);

 private:
  struct TSpan {
    int Left;
    int Right;  // exclusive; Left >= Right: nothing
  };

  // Makes ready what fills land on, at the window's size now: a surface, or
  // the display's own fills.
  void Ready();
  // Lays the window out for fills asked of the display, where it is too
  // large to hold and the display takes them; false otherwise.
  bool DrawStraight(int width, int height);
  // Whether fills have somewhere to land at the window's size now.
  bool Drawable() const { return Surface_ != nullptr || StraightNow_; }
  void Lay(int width, int height);
  void DropPending();
  void NothingPending();
  // The surface is gone, and with it what was drawn: the next Flush says so.
  void Forget();
  void HandOver(TNanoseconds now);
  int GroupRows();
  TNanoseconds Period();
  Uint32 Pixel(TColor color) const;

  SDL_Window* Window_;
  int ClientWidth_;
  int ClientHeight_;
  bool WholeWindow_;
  // Where SDL cannot make a surface for the window's pixel format: our own
  // pixels in the display's format, put on the window by Xlib.
  std::unique_ptr<TX11Picture> Converted_;
  // On a Wayland compositor: our own pixels, handed over by shared memory,
  // where SDL's surface would go through OpenGL.
  std::unique_ptr<TWaylandPicture> Wayland_;
  // For a window too large to hold: the display's fills, made when first
  // needed and kept for a window that grows again.
  std::unique_ptr<TX11Fills> Straight_;
  // Asked for again after a loss; SDL replaces a window's surface when the
  // window's size changes.
  SDL_Surface* Surface_ = nullptr;
  // Fills go to Straight_ at the window's size now, not to a surface.
  bool StraightNow_ = false;
  // The display takes no fills of ours: not asked again.
  bool StraightRefused_ = false;
  int Width_ = 0;
  int Height_ = 0;
  // Where client pixel (0, 0) lies on the surface.
  int OffsetX_ = 0;
  int OffsetY_ = 0;

  // The changed columns of each surface row since the last hand-over (none
  // kept for fills asked of the display), and the rows that have any.
  std::vector<TSpan> Rows_;
  int PendingTop_ = 0;
  int PendingBottom_ = 0;
  // The rectangles of one hand-over; at most one per row.
  std::vector<SDL_Rect> Rects_;

  TNanoseconds NextHandOver_ = 0;
  TNanoseconds Period_ = 0;  // 0: to be asked of the display
  // Hand-overs still to go at once: after an exposure, the cleared
  // background and the picture that follows it.
  int AtOnce_ = 0;
  // A picture was lost since the last Flush.
  bool Lost_ = false;
};

}  // namespace selvane::platform::sdl
