// The backend contract: everything the toolkit asks of a window system, in
// one short list. TApplication, TForm, TTimer and TCanvas are written once
// against it; each window system is a folder beside this file that
// implements it (sdl/ for SDL2 on Linux, win32/ for Windows, web/ for the
// browser), and the toolkit's tests run it on a fake.
//
// The list:
//   Open / Close           the connection to the window system
//   MakeWindow             fixed-size windows at a position or centred, a
//                          window the program is given, or one over the
//                          whole screen (a screen saver's two: TWindowKind),
//   ShowWindow             shown and hidden,
//   DestroyWindow          destroyed
//   PictureAreas           where a given window shows the picture
//   ShownClientArea        where the program's own window shows its client
//                          area when not pixel for pixel (a scaled desktop)
//   FillRect / Flush       solid fills on a window; the touched area brought
//                          to the screen at the display's pace, a lost
//                          surface reported
//   SetEventSink           where events go: exposure, close request, key
//   WaitEvents             with modifiers, quit, timer; one round of waiting
//   StartTimer / StopTimer periodic timers, raised as timer events
//   ShowMessageBox         a modal message box
//   Milliseconds           the 32-bit millisecond clock (since the system
//                          started; in a browser, since the page opened)
//   RequestTimerResolution the system timer resolution request
//
// Events reach the toolkit only through the sink the toolkit registers:
// from WaitEvents, and from anywhere else the window system calls back (a
// system's own modal loop, such as the one inside a system message box,
// keeps handing out the main window's timer and paint events). A new kind
// of event, such as a mouse button for a dialog's button, is one more
// TEventKind with its fields in TEvent; nothing else changes shape.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/types.h"

namespace selvane::platform {

// A window of the backend, by a number the backend gives it; 0 is no window.
using TWindowHandle = std::uint32_t;
// A timer, by a non-zero number the toolkit chooses.
using TTimerId = std::uintptr_t;

// Where a window comes from. A screen saver shows the same frames as the
// program's own window, in a window it is given: the picture fills whatever
// size that window has (the toolkit scales it; see PictureAreas), and no one
// may be there to answer a box.
enum class TWindowKind : std::uint8_t {
  // A top-level window of the program's own, as TWindowParams describes it.
  Own,
  // The picture is drawn in a window of someone else's, named by Given: on X
  // that window itself (0: the root window), whose keys and pointer stay its
  // owner's; on Windows a child window of ours that covers the client area
  // of the window Given names. When that window is destroyed, the backend
  // hands a Quit without a signal: the program ends quietly.
  Given,
  // A borderless topmost window over the whole screen, every monitor, with
  // the pointer hidden; a key, a click or the pointer moved by more than a
  // few pixels (the first mouse message after it is shown does not count)
  // comes as a CloseRequest.
  Screen,
};

struct TWindowParams {
  // Own unless the program was given a window; the fields below the caption
  // are for Own windows only. A backend that cannot show a window of the
  // kind throws EDisplayUnavailable from MakeWindow; EWindowKindUnavailable
  // where the window system has no such windows at all (a window given, on
  // Wayland).
  TWindowKind Kind = TWindowKind::Own;
  std::uint64_t Given = 0;
  std::string_view Caption;
  // In the desktop's units: on a desktop of whole scale k
  // (platform/desktop_scale.h) the backend makes the client area k times
  // this in pixels, and says so through ShownClientArea.
  int ClientWidth = 0;
  int ClientHeight = 0;
  // A fixed dialog frame (title bar with a close box, not resizable);
  // otherwise an ordinary resizable frame.
  bool Dialog = false;
  // Centred on the screen as the user sees it, frame included, when first
  // shown; otherwise its client area at Left, Top. Where the window system
  // places windows itself and a program cannot (a Wayland compositor), both
  // are left to it: centred then means the compositor's own place for a new
  // window of a fixed size, which is its output's centre in sway and most
  // others, and a box goes where the compositor puts a dialog of its
  // owner.
  bool Centred = false;
  int Left = 0;
  int Top = 0;
};

// (Names clear of Xlib's macros: X.h defines Expose and KeyPress.)
enum class TEventKind : std::uint8_t {
  // Part of the window must be drawn again (also after it is first shown).
  Exposure,
  // The close box, the window menu's close command, a window manager's
  // Alt+F4; for a Screen window, the user's key, click or pointer move.
  CloseRequest,
  // A key went down in the window: Key, Shift.
  KeyDown,
  // The system asks the program to end (a stop signal, the session, the
  // given window destroyed): Signal.
  Quit,
  // A timer started with StartTimer is due: Timer.
  Timer,
};

struct TEvent {
  TEventKind Kind = TEventKind::Quit;
  TWindowHandle Window = 0;  // Exposure, CloseRequest, KeyDown
  // KeyDown: the 16-bit virtual-key code. When the sink returns it holds the
  // key the handler left; 0 when the key is not to have the system's own
  // effect (the handler cleared it, or failed). Alt+F4 left as it came closes
  // the window where the system does not do that itself.
  std::uint16_t Key = 0;
  TShiftState Shift{};
  TTimerId Timer = 0;  // Timer
  // Quit: the signal that asks the program to end (SIGINT, SIGTERM,
  // SIGHUP), which it reports in its exit status once it has ended cleanly;
  // 0 when the end was asked for otherwise.
  int Signal = 0;
};

// Where a backend hands its events: the toolkit.
class TEventSink {
 public:
  // Handles one event. Returns false once the program is ending: the
  // backend then hands out nothing more in this round.
  virtual bool HandleEvent(TEvent& event) = 0;

 protected:
  ~TEventSink() = default;
};

// The kind of a box, and so its icon: the system's error (stop) icon, or its
// information icon.
enum class TMsgDlgType { mtError, mtInformation };
using enum TMsgDlgType;

// One modal message box as the system is asked to show it.
struct TMessageBoxRequest {
  std::string Caption;
  std::string Text;
  TMsgDlgType Type = mtError;
  std::vector<std::string> Buttons;  // labels, left to right
  // A window of another program that the box belongs to (on Windows the
  // HWND a screen saver's settings are asked for from), 0 for none: the box
  // is then that window's, modal to it. Backends without such windows leave
  // it.
  std::uint64_t Owner = 0;
  // The font the program's windows are described with, by name; a backend
  // that draws the box itself looks it up (or the best stand-in for it).
  std::string FontName;
};

class TBackend {
 public:
  virtual ~TBackend() = default;

  // Where events go from now on; nullptr: nowhere.
  virtual void SetEventSink(TEventSink* sink) = 0;

  // Connects to the window system. Throws EDisplayUnavailable when there is
  // none that can show a window.
  virtual void Open() = 0;
  // The program is ending: windows still open go, or are left for the
  // process's exit to take where destroying them could fail. Afterwards
  // DestroyWindow does nothing.
  virtual void Close() = 0;

  // A hidden window. Throws EDisplayUnavailable (or, for a kind of window
  // the system lacks, EWindowKindUnavailable; for a window given that went
  // before it could be taken, EGivenWindowGone). (Not CreateWindow: the
  // Win32 headers make that name a macro.)
  virtual TWindowHandle MakeWindow(const TWindowParams& params) = 0;
  virtual void DestroyWindow(TWindowHandle window) = 0;
  // For a given window: it is on the screen already and stays as its owner
  // has it; the backend then raises an Exposure, so the picture is drawn
  // whole.
  virtual void ShowWindow(TWindowHandle window, bool visible) = 0;

  // Where a Given or Screen window shows the picture now, in client pixels:
  // the whole client area, or for a Screen window the part of it on each
  // monitor. Writes at most areas.size() of them and returns how many; asked
  // each time the window is to be drawn whole (after an exposure or a lost
  // surface, as after a change of size). A backend that makes only Own
  // windows keeps this default.
  virtual int PictureAreas(TWindowHandle /*window*/, std::span<TRect> /*areas*/) { return 0; }

  // Where an Own window shows its client area, in its pixels, when that is
  // not pixel for pixel as made: on a desktop of whole scale k the area k
  // times the client size, which the toolkit fills with the picture in k by
  // k blocks (the fitting a given window has); where the window cannot be
  // that large (a page in a small viewport), what it has, which the picture
  // is fitted into. False, leaving the area alone: pixel for pixel, as a
  // backend that does not scale keeps. Asked once the window is made and
  // each time it is to be drawn whole; the scale may change meanwhile (a
  // window moved to a monitor of another scale), and an exposure follows
  // such a change.
  virtual bool ShownClientArea(TWindowHandle /*window*/, TRect& /*area*/) { return false; }

  // Fills the pixels x = Left..Right-1, y = Top..Bottom-1 of the client area
  // that the window has; the rest are left out without error. A colour with
  // the top bit set names a system colour, which the backend resolves.
  // Throws EOutOfResources when the window cannot be drawn on.
  virtual void FillRect(TWindowHandle window, const TRect& rect, TColor color) = 0;
  // Brings what was filled since the last flush to the screen. A backend
  // may hold it back so that the display gets at most one picture a refresh
  // (a monitor shows no more), but never past the next refresh: WaitEvents
  // hands it over when due, whether more frames come or not; after an
  // exposure it goes at once. Returns false when the window's surface was
  // lost and what was drawn is gone, so the picture must be drawn again.
  virtual bool Flush(TWindowHandle window) = 0;

  // One round: waits until an event comes, the next timer is due, a picture
  // held back by Flush is due or maxWaitMs have passed (no limit when
  // negative), hands the pending events to the sink, then at most one timer
  // event, so timer events never pile up: however late the round, a timer
  // is due at most once. Held-back pictures that are due go last.
  virtual void WaitEvents(int maxWaitMs) = 0;

  // Starts a periodic timer, or restarts its period with a new interval.
  // Returns false when the system has no timer left.
  virtual bool StartTimer(TTimerId timer, std::uint32_t intervalMs) = 0;
  virtual void StopTimer(TTimerId timer) = 0;

  // Shows a modal box, centred on the screen (or where the compositor puts
  // it, as for a Centred window), and blocks until it is dismissed. Gives the
  // index of the button pressed (Esc and the close box count as the last
  // button, the box's cancel button), or -1 when the box could not be shown
  // (caption and text then go to stderr in one line) or the sink asked for
  // the end while it was up (the box then goes at once).
  // The box may be the system's own (whose modal loop goes on handing the
  // other windows' events to the sink) or a window of the backend's drawn by
  // itself, run by a nested loop that hands the other windows' events to the
  // sink likewise; the toolkit handles their timer and paint events
  // meanwhile and passes over their input.
  virtual int ShowMessageBox(const TMessageBoxRequest& request) = 0;

  // Milliseconds since the system started, counting through suspend (in a
  // browser, since the page opened: a page is told no more); the low 32
  // bits, wrapping every 2^32 ms.
  virtual std::uint32_t Milliseconds() = 0;
  // Asks for a system timer resolution of the given milliseconds: 0 means
  // success, anything else failure.
  virtual std::uint32_t RequestTimerResolution(std::uint32_t ms) = 0;
};

}  // namespace selvane::platform
