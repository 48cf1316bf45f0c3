// The toolkit's message box on SDL: a window of the backend's own, drawn by
// itself. SDL's own box draws with the X server's core fonts, which show no
// Japanese on a stock system, has no icon, and blocks the event loop; this
// one draws its text with a real font (fontconfig, FreeType), shows the
// standard error icon, is centred on the screen above the program's window,
// and leaves the event loop to the backend, whose nested loop hands it the
// events of its window and goes on with the program's timers and paints.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/backend.h"

struct SDL_Window;
union SDL_Event;

namespace selvane::platform::sdl {

class TSdlDialog {
 public:
  // Makes the box for the request and shows it, centred on the screen and,
  // when there is an owner (the program's window on the screen), above it.
  // On a desktop of whole scale k (platform/desktop_scale.h) the box is k
  // times its size, its text set at that size.
  TSdlDialog(const TMessageBoxRequest& request, SDL_Window* owner, int scale = 1);
  ~TSdlDialog();
  TSdlDialog(const TSdlDialog&) = delete;
  TSdlDialog& operator=(const TSdlDialog&) = delete;

  // Whether the box is on the screen: false when there is no display, or no
  // window or font could be had.
  bool Shown() const;
  // The SDL window ID of the box.
  std::uint32_t WindowId() const;
  // The client area's size.
  int Width() const;
  int Height() const;

  // One of SDL's events for the box's window. Only the box on top (active)
  // takes the user's input; any box repaints when it is uncovered.
  void HandleEvent(const SDL_Event& event, bool active);
  // Brings the box forward and gives it the keyboard, as when the user
  // turns to a window behind it.
  void Raise();
  // Whether the font found has every character of the text and the button
  // labels; where it has not, the box shows empty boxes for them.
  bool ShowsEveryCharacter() const;

  // Whether the box was dismissed, and with which button: its index, the
  // last one for Esc and the close box.
  bool Done() const;
  int Result() const;

 private:
  struct TImpl;
  std::unique_ptr<TImpl> Impl_;
};

}  // namespace selvane::platform::sdl
