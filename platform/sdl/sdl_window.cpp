// A window's surface, its changed rows and their paced hand-over to the
// display.
#include "platform/sdl/sdl_window.h"

#include <algorithm>
#include <climits>
#include <string>

#include "platform/errors.h"
#include "platform/sdl/wayland_picture.h"
#include "platform/sdl/x11_picture.h"

namespace selvane::platform::sdl {

namespace {

constexpr TNanoseconds NanosecondsPerSecond = 1000000000;
// For a display that does not tell its refresh rate (a virtual one, say).
constexpr int UsualRefreshHz = 60;
// What one more rectangle in a hand-over costs, counted in pixels: a request
// of its own on the way to the display and in the server. A row joins the
// rectangle above it when that covers no more than this beyond the two.
constexpr long RectangleCostPixels = 64;
constexpr int NoColumn = INT_MAX;
// The most pixels a window's picture is held in memory for: an 8K screen's,
// 127 MB at 4 bytes a pixel. A larger window's fills go to the display.
constexpr long long HeldPixelsMost = 7680LL * 4320;

[[noreturn]] void ThrowCannotDraw() {
  throw EOutOfResources(std::string("ウィンドウに描画できません (") + SDL_GetError() + ")");
}

}  // namespace

TSdlWindow::TSdlWindow(SDL_Window* window, int clientWidth, int clientHeight)
    : Window_(window),
      ClientWidth_(clientWidth),
      ClientHeight_(clientHeight),
      WholeWindow_(clientWidth == 0 && clientHeight == 0) {
  // On a Wayland compositor the pixels go by buffers of our own; SDL's
  // surface there would go through OpenGL.
  Wayland_ = TWaylandPicture::Make(window);
  if (Wayland_) {
    Ready();
    return;
  }
  // A window given is whatever its owner made: one that cannot show the
  // picture is refused as the display of our own window would be, rather
  // than drawn on without a trace.
  if (WholeWindow_) {
    if (const std::string why = X11WhyNotDrawable(window); !why.empty()) throw EDisplayUnavailable(why);
  }
  // The surface is made now, before the window is shown, so a display that
  // cannot hold the picture is told at once and not at every frame.
  int width = 0, height = 0;
  SDL_GetWindowSize(window, &width, &height);
  if (DrawStraight(width, height)) return;
  if (SDL_Surface* surface = SDL_GetWindowSurface(window)) {
    Surface_ = surface;
    Lay(surface->w, surface->h);
    return;
  }
  const std::string refusal = SDL_GetError();
  Converted_ = TX11Picture::Make(window);
  if (Converted_) {
    Ready();
    return;
  }
  const std::string colours = X11ColourDescription(window);
  // The entry writes these as they stand after "selvane: ".
  if (colours.empty()) throw EDisplayUnavailable("cannot draw on the display (" + refusal + ")");
  throw EDisplayUnavailable("cannot show the picture on the display: it has " + colours +
                            ", which the window cannot be drawn in (SDL: " + refusal + ")");
}

TSdlWindow::~TSdlWindow() = default;

bool TSdlWindow::DrawStraight(int width, int height) {
  if (Wayland_ || static_cast<long long>(width) * height <= HeldPixelsMost) return false;
  if (!Straight_ && !StraightRefused_) {
    Straight_ = TX11Fills::Make(Window_);
    StraightRefused_ = !Straight_;
  }
  if (!Straight_) return false;
  StraightNow_ = true;
  Lay(width, height);
  return true;
}

void TSdlWindow::Ready() {
  if (Drawable()) return;
  int width = 0, height = 0;
  SDL_GetWindowSize(Window_, &width, &height);
  if (DrawStraight(width, height)) return;
  SDL_Surface* surface = Converted_ ? Converted_->Surface(width, height)
                         : Wayland_ ? Wayland_->Surface(width, height)
                                    : SDL_GetWindowSurface(Window_);
  if (!surface) ThrowCannotDraw();
  Surface_ = surface;
  Lay(surface->w, surface->h);
}

void TSdlWindow::Lay(int width, int height) {
  Width_ = width;
  Height_ = height;
  if (WholeWindow_) {
    ClientWidth_ = width;
    ClientHeight_ = height;
  }
  OffsetX_ = std::max(0, (width - ClientWidth_) / 2);
  OffsetY_ = std::max(0, (height - ClientHeight_) / 2);
  PendingTop_ = 0;
  PendingBottom_ = height;
  // Fills asked of the display keep no rows: a hand-over sends all they
  // queued.
  if (StraightNow_) return;
  // Memory only when the size changes, never for a frame.
  if (Rows_.size() != static_cast<std::size_t>(height)) {
    Rows_.resize(static_cast<std::size_t>(height));
    Rects_.resize(static_cast<std::size_t>(height));
  }
  // A new surface goes to the display whole, whatever is drawn on it before:
  // the window shows nothing of it yet.
  for (TSpan& row : Rows_) row = TSpan{0, width};
}

void TSdlWindow::Forget() {
  DropPending();
  Surface_ = nullptr;
  StraightNow_ = false;
  Lost_ = true;
}

void TSdlWindow::DropPending() {
  if (!StraightNow_) {
    for (int y = PendingTop_; y < PendingBottom_; ++y) Rows_[static_cast<std::size_t>(y)] = TSpan{NoColumn, 0};
  }
  NothingPending();
}

void TSdlWindow::NothingPending() {
  PendingTop_ = Height_;
  PendingBottom_ = 0;
}

Uint32 TSdlWindow::Pixel(TColor color) const {
  // A colour with the top bit set names a desktop colour; the only one the
  // toolkit knows is window text, which is black.
  if (static_cast<std::uint32_t>(color) & 0x80000000u) color = clBlack;
  if (StraightNow_) return Straight_->Pixel(color);
  if (Converted_) return Converted_->Pixel(color);
  return SDL_MapRGB(Surface_->format, static_cast<Uint8>(RedOf(color)), static_cast<Uint8>(GreenOf(color)),
                    static_cast<Uint8>(BlueOf(color)));
}

void TSdlWindow::Fill(const TRect& rect, TColor color) {
  Ready();
  int left = 0, top = 0, right = Width_, bottom = Height_;
  const bool background =
      rect.Left <= 0 && rect.Top <= 0 && rect.Right >= ClientWidth_ && rect.Bottom >= ClientHeight_;
  if (!background) {
    left = std::max(rect.Left, 0) + OffsetX_;
    top = std::max(rect.Top, 0) + OffsetY_;
    right = std::min({rect.Right, ClientWidth_, Width_ - OffsetX_}) + OffsetX_;
    bottom = std::min({rect.Bottom, ClientHeight_, Height_ - OffsetY_}) + OffsetY_;
    if (left >= right || top >= bottom) return;
  }
  SDL_Rect area{left, top, right - left, bottom - top};
  if (StraightNow_) {
    // Queued for the display, which has it with the next hand-over.
    Straight_->Fill(area, Pixel(color));
  } else {
    if (SDL_FillRect(Surface_, &area, Pixel(color)) != 0) ThrowCannotDraw();
    for (int y = top; y < bottom; ++y) {
      TSpan& row = Rows_[static_cast<std::size_t>(y)];
      row.Left = std::min(row.Left, left);
      row.Right = std::max(row.Right, right);
    }
  }
  PendingTop_ = std::min(PendingTop_, top);
  PendingBottom_ = std::max(PendingBottom_, bottom);
}

bool TSdlWindow::Flush(TNanoseconds now) {
  if (Drawable()) {
    // SDL replaces the surface of a window whose size changed: what was
    // drawn on the old one never reaches the screen. (Fills asked of the
    // display landed, but where the picture no longer lies.)
    int width = 0, height = 0;
    SDL_GetWindowSize(Window_, &width, &height);
    if (width != Width_ || height != Height_) Forget();
  }
  HandOverIfDue(now);
  if (!Lost_) return true;
  Lost_ = false;
  // The picture drawn again goes to the screen as after an exposure.
  AtOnce_ = 2;
  return false;
}

void TSdlWindow::HandOverIfDue(TNanoseconds now) {
  if (HandOverPending() && (AtOnce_ > 0 || now >= NextHandOver_)) HandOver(now);
}

void TSdlWindow::HandOver(TNanoseconds now) {
  NextHandOver_ = now + Period();
  if (AtOnce_ > 0) --AtOnce_;
  if (StraightNow_) {
    NothingPending();
    Straight_->HandOver();
    return;
  }
  const int count = GroupRows();
  const bool shown = Converted_ ? Converted_->HandOver(Rects_.data(), count)
                     : Wayland_ ? Wayland_->HandOver(Rects_.data(), count)
                                : SDL_UpdateWindowSurfaceRects(Window_, Rects_.data(), count) == 0;
  if (!shown) Forget();
}

int TSdlWindow::GroupRows() {
  int count = 0;
  SDL_Rect* open = nullptr;  // the rectangle the next row may join
  for (int y = PendingTop_; y < PendingBottom_; ++y) {
    TSpan& row = Rows_[static_cast<std::size_t>(y)];
    if (row.Left >= row.Right) {
      open = nullptr;
      continue;
    }
    if (open) {
      const int left = std::min(open->x, row.Left);
      const int right = std::max(open->x + open->w, row.Right);
      const long joined = static_cast<long>(right - left) * (open->h + 1);
      const long apart = static_cast<long>(open->w) * open->h + (row.Right - row.Left) + RectangleCostPixels;
      if (joined <= apart) {
        open->x = left;
        open->w = right - left;
        ++open->h;
        row = TSpan{NoColumn, 0};
        continue;
      }
    }
    open = &Rects_[static_cast<std::size_t>(count++)];
    *open = SDL_Rect{row.Left, y, row.Right - row.Left, 1};
    row = TSpan{NoColumn, 0};
  }
  NothingPending();
  return count;
}

TNanoseconds TSdlWindow::Period() {
  if (Period_ == 0) {
    int hz = UsualRefreshHz;
    SDL_DisplayMode mode;
    const int display = SDL_GetWindowDisplayIndex(Window_);
    if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0) {
      hz = mode.refresh_rate;
    }
    Period_ = NanosecondsPerSecond / hz;
  }
  return Period_;
}

void TSdlWindow::Notice(Uint8 windowEvent) {
  switch (windowEvent) {
    case SDL_WINDOWEVENT_EXPOSED:
      // The cleared background and the picture after it.
      AtOnce_ = 2;
      break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      // Whatever comes next, an exposure first or a frame, draws on the
      // surface of the new size.
      if (Drawable()) Forget();
      break;
    case SDL_WINDOWEVENT_MOVED:
    case SDL_WINDOWEVENT_DISPLAY_CHANGED:
      // Perhaps onto a display with another refresh rate.
      Period_ = 0;
      break;
    default:
      break;
  }
}

}  // namespace selvane::platform::sdl
