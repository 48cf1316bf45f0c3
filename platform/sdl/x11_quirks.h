// What the SDL backend does differently on an X display, through Xlib. Built
// only where the X11 headers are found; elsewhere the quirks are skipped and
// SDL alone serves.
#pragma once

#include <optional>
#include <vector>

struct SDL_Window;
union SDL_Event;

namespace selvane::platform::sdl {

// The widths of the frame a window manager puts around a window.
struct TFrameExtents {
  int Left = 0;
  int Right = 0;
  int Top = 0;
  int Bottom = 0;
};

// While a window manager shows one of our fixed-size windows fullscreen,
// the window's size is left free, so that the window manager can make it
// cover the screen (most keep a window at the size it fixes, in the top left
// corner of an otherwise empty screen); back from fullscreen, the size is
// fixed again. Follows every window of the display connection from the
// moment it is made until it is destroyed.
class TFullscreenFollower {
 public:
  TFullscreenFollower();
  ~TFullscreenFollower();
  TFullscreenFollower(const TFullscreenFollower&) = delete;
  TFullscreenFollower& operator=(const TFullscreenFollower&) = delete;

 private:
  static int Watch(void* self, SDL_Event* event);
  void Follow(void* display, unsigned long window);

  // The windows whose size is left free now, with the size they fix.
  struct TFreed {
    unsigned long Window;
    int Width;
    int Height;
  };
  std::vector<TFreed> Freed_;
  unsigned long StateAtom_ = 0;
  unsigned long FullscreenAtom_ = 0;
};

#if SELVANE_X11_QUIRKS

// From now on, a request of the display connection that the X server refuses
// is passed over instead of ending the process. Only for SDL's X11 driver,
// once it has opened the display.
void PassOverRefusedXRequests();

// From now on, a lost connection to the display (the X server ended, or
// dropped the program) ends the process with DisplayLostExitCode after one
// line of the program's own on stderr, instead of Xlib's. Only for SDL's X11
// driver, once it has opened the display.
void EndOnLostDisplay();

// The frame the window manager will put around the window, asked for before
// the window is first mapped; nothing when the window is not on X, no window
// manager answers, or it gives no frame.
std::optional<TFrameExtents> AskFrameExtents(SDL_Window* window);

// Whether the X display of that name lets the program in, asked with
// standard error quieted: Xlib writes the server's refusal there (such as
// "Authorization required, ..." and an empty line), where the program's own
// one line says it.
bool X11DisplayOpens(const char* name);

// A window the program is given to draw on, as a screen saver is, checked on
// the display DISPLAY names: its ID when it exists (for 0, the root window's
// ID), nothing when it does not or the display cannot be opened.
std::optional<unsigned long> X11GivenWindow(unsigned long window);

// From now on the display tells SDL of the given window's exposures, changes
// of size and end: the events its owner's program gets stay its own, and of
// its keys and pointer the program asks for nothing. False when the window
// was gone by then (its end is never told), asked on SDL's own connection
// after the request, so one of the two always shows an end.
bool WatchGivenWindow(SDL_Window* window);

// Whether the event (an SDL_SYSWMEVENT) tells that this X window has been
// destroyed.
bool X11WindowDestroyed(const SDL_Event& event, unsigned long window);

// Sets the window's legacy title, WM_NAME, from UTF-8 text as the X
// conventions want it: STRING (Latin-1) where the text fits, else
// COMPOUND_TEXT, so that tools that read it (xprop, xdotool) read the text.
// SDL writes the UTF-8 bytes there typed as STRING. The UTF-8 title,
// _NET_WM_NAME, is SDL's and stays as it is.
void SetLegacyTitle(SDL_Window* window, const char* text);

#else

inline bool X11DisplayOpens(const char*) { return true; }
inline std::optional<unsigned long> X11GivenWindow(unsigned long) { return std::nullopt; }
inline bool WatchGivenWindow(SDL_Window*) { return true; }
inline bool X11WindowDestroyed(const SDL_Event&, unsigned long) { return false; }
inline void SetLegacyTitle(SDL_Window*, const char*) {}
inline void PassOverRefusedXRequests() {}
inline TFullscreenFollower::TFullscreenFollower() {}
inline TFullscreenFollower::~TFullscreenFollower() {}
inline void EndOnLostDisplay() {}
inline std::optional<TFrameExtents> AskFrameExtents(SDL_Window*) { return std::nullopt; }

#endif

}  // namespace selvane::platform::sdl
