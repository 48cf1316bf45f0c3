// The hints and the placing of the SDL backend's windows.
#include "platform/sdl/placement.h"

#include <SDL.h>

#include <algorithm>

namespace selvane::platform::sdl {

void HintWindowKind(bool dialog) {
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_SetHint(SDL_HINT_X11_WINDOW_TYPE, dialog ? "_NET_WM_WINDOW_TYPE_DIALOG" : "_NET_WM_WINDOW_TYPE_NORMAL");
}

bool WorkArea(SDL_Window* window, int& x, int& y, int& width, int& height) {
  SDL_Rect area;
  // A null window, or a display index SDL cannot tell (negative), falls back to display 0.
  const int display = window ? std::max(SDL_GetWindowDisplayIndex(window), 0) : 0;
  // An empty area counts as unknown, so callers keep their unclamped position.
  if (SDL_GetDisplayUsableBounds(display, &area) != 0 || area.w <= 0 || area.h <= 0) return false;
  x = area.x, y = area.y, width = area.w, height = area.h;
  return true;
}

void CentreFrame(SDL_Window* window, const TFrameExtents& frame, bool clientPosition) {
  SDL_Rect bounds;
  if (SDL_GetDisplayBounds(std::max(SDL_GetWindowDisplayIndex(window), 0), &bounds) != 0) return;
  int width = 0, height = 0;
  SDL_GetWindowSize(window, &width, &height);
  const int outerWidth = width + frame.Left + frame.Right;
  const int outerHeight = height + frame.Top + frame.Bottom;
  // Example: a 1920-pixel-wide display and an 800-pixel client with 2-pixel side borders give an
  // outer width of 804, so x = (1920 - 804) / 2 = 558.
  int x = bounds.x + (bounds.w - outerWidth) / 2;
  int y = bounds.y + (bounds.h - outerHeight) / 2;
  int areaX = 0, areaY = 0, areaWidth = 0, areaHeight = 0;
  if (WorkArea(window, areaX, areaY, areaWidth, areaHeight)) {
    // min comes before max, so a window wider than the area gets x = areaX. For example, with
    // outer 2000 in an area 0..1920, min gives -80 and max gives 0.
    x = std::max(std::min(x, areaX + areaWidth - outerWidth), areaX);
    y = std::max(std::min(y, areaY + areaHeight - outerHeight), areaY);
  }
  if (clientPosition) x += frame.Left, y += frame.Top;
  SDL_SetWindowPosition(window, x, y);
}

bool CentreByKnownFrame(SDL_Window* window) {
  TFrameExtents frame;
  if (SDL_GetWindowBordersSize(window, &frame.Top, &frame.Left, &frame.Bottom, &frame.Right) != 0) return false;
  // Zero borders on every side mean the frame is not known yet; the caller tries again at a later
  // event.
  if (frame.Top == 0 && frame.Left == 0 && frame.Bottom == 0 && frame.Right == 0) return false;
  CentreFrame(window, frame, /*clientPosition=*/true);
  return true;
}

void GiveKeyboard(SDL_Window* window) {
  SDL_RaiseWindow(window);
  SDL_SetWindowInputFocus(window);
}

}  // namespace selvane::platform::sdl
