// A screen saver's preview: a child window over the whole client area of the
// window Windows gives (the settings' small picture of the screen). Nothing
// says when that window goes or changes size, so it is looked at every
// 100 ms: gone, the program ends; resized, the preview follows.
#pragma once

#include "platform/backend.h"
#include "platform/win32/win32_window.h"

namespace selvane::platform::win32 {

// Makes the window, hidden. Throws EGivenWindowGone when the window given
// is gone, before or while it is made; EDisplayUnavailable when the system
// makes none for another reason.
TWindowHandle MakePreviewWindow(TWindowList& windows, const TWindowParams& params);

// Shows the window without taking anything from the settings it is shown
// in: not the keyboard, not the activation. Showing it paints it.
void ShowPreviewWindow(HWND hwnd);

// The looks at the previews' windows.
class TPreviewWatch {
 public:
  // A preview was made: the next look is due one interval from now.
  void Started();

  // The longest the program may wait for messages, at most wait: while a
  // preview shows, its window is looked at also when nothing else is due.
  DWORD Wait(DWORD wait, const TWindowList& windows) const;

  // Looks at the previews' windows when a look is due, and makes each
  // preview follow its window's size. Whether one was found gone.
  bool Look(TWindowList& windows);

  // Whether a preview that could not be drawn on failed because its window,
  // or the one it was shown in, is gone: then the failure is no error, its
  // DC is given back, and the look after this round finds it gone, as any
  // look between frames would.
  bool WentAway(TWindow& window);

  // Whether the program is still to be told that a preview is gone: true
  // the first time only.
  bool TellGone();

 private:
  ULONGLONG LastLook_ = 0;
  bool Told_ = false;
};

}  // namespace selvane::platform::win32
