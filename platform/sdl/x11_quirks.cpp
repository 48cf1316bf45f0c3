// The SDL backend's quirks on an X display, through Xlib: the four below,
// where SDL alone would not do right, and the questions of the display SDL
// does not ask (x11_quirks.h). The wait on the connection, the converted
// pixels and the fills of windows too large to hold, and the desktop's scale
// talk to Xlib too, each in an x11_ file of its own.
//
// Refused requests. SDL handles the display's events by asking the server
// about the windows they name, among them the frame a window manager puts
// around our window. When the window manager destroys that frame (the window
// is taken off the screen and put back, or minimised and restored), a
// question already on its way names a window that no longer exists and the
// server refuses it. Such a refusal reaches the process long after the
// request was made; Xlib's default handler, which SDL's own passes it on to,
// answers it by printing it and ending the process with exit code 1. Nothing
// the toolkit or SDL does depends on any one of these requests having
// succeeded, so they are passed over. A lost connection to the display is
// another handler's business and still ends the program.
//
// A lost connection. When the X server goes away, Xlib calls its I/O error
// handler, which must not return: Xlib's own prints its complaint and ends
// the process with exit code 1, which a script cannot tell from a display that
// could not be opened. Ours says in one line of the program's own what
// happened and ends it with the exit code kept for that case. Nothing can be
// cleaned up on the display any more, and the process leaves nothing else.
//
// Frame extents. A window centred on the screen is centred as the user sees
// it, frame and title bar included. A window manager that follows the
// desktop conventions tells the widths of the frame it will add when asked
// before the window is mapped (_NET_REQUEST_FRAME_EXTENTS), by setting
// _NET_FRAME_EXTENTS on the window.
//
// Fullscreen. A window manager may show a window of fixed size fullscreen
// (_NET_WM_STATE_FULLSCREEN in the window's _NET_WM_STATE), yet most keep it
// at the size its WM_NORMAL_HINTS fix. SDL tells nothing of the state that
// the window manager sets, so the X events themselves are watched for its
// changes (SDL hands them out as SDL_SYSWMEVENT once asked to).
#include "platform/sdl/x11_quirks.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "platform/errors.h"

namespace selvane::platform::sdl {

namespace {

int PassOver(Display*, XErrorEvent*) { return 0; }

int EndForLostDisplay(Display* display) {
  std::fprintf(stderr, "%s: lost the connection to the display %s\n", program_invocation_short_name,
               display ? DisplayString(display) : "");
  _exit(DisplayLostExitCode);
}

// How long a window manager may take to answer; openbox takes about 2 ms.
constexpr int FrameAnswerMs = 200;

// The 32-bit values of a window's CARDINAL or WINDOW property, as many as
// asked for; false when it has fewer.
bool ReadLongs(Display* display, Window window, Atom property, Atom type, long* out, unsigned long count) {
  Atom actualType = None;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  const int status = XGetWindowProperty(display, window, property, 0, static_cast<long>(count), False, type,
                                        &actualType, &format, &items, &after, &data);
  const bool ok = status == Success && data && format == 32 && items >= count;
  if (ok) {
    for (unsigned long i = 0; i < count; ++i) out[i] = reinterpret_cast<long*>(data)[i];
  }
  if (data) XFree(data);
  return ok;
}

// Whether the window's property, a list of atoms (_NET_SUPPORTED,
// _NET_WM_STATE), holds the atom.
bool ListHasAtom(Display* display, Window window, Atom property, Atom wanted) {
  Atom actualType = None;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, window, property, 0, 4096, False, XA_ATOM, &actualType, &format, &items, &after,
                         &data) != Success) {
    return false;
  }
  bool found = false;
  if (data && format == 32) {
    const long* atoms = reinterpret_cast<const long*>(data);
    for (unsigned long i = 0; i < items && !found; ++i) found = static_cast<Atom>(atoms[i]) == wanted;
  }
  if (data) XFree(data);
  return found;
}

// Whether a window manager that answers frame requests runs: its check
// window names itself, and it lists the request among those it supports.
bool WindowManagerAnswersFrameRequests(Display* display, Atom request) {
  const Window root = DefaultRootWindow(display);
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
  long wm = 0, self = 0;
  if (!ReadLongs(display, root, check, XA_WINDOW, &wm, 1)) return false;
  if (!ReadLongs(display, static_cast<Window>(wm), check, XA_WINDOW, &self, 1) || self != wm) return false;
  return ListHasAtom(display, root, XInternAtom(display, "_NET_SUPPORTED", False), request);
}

}  // namespace

bool X11DisplayOpens(const char* name) {
  std::fflush(stderr);
  const int saved = fcntl(2, F_DUPFD_CLOEXEC, 3);
  const int quiet = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (saved >= 0 && quiet >= 0) dup2(quiet, 2);
  Display* display = XOpenDisplay(name);
  if (saved >= 0) {
    dup2(saved, 2);
    close(saved);
  }
  if (quiet >= 0) close(quiet);
  if (!display) return false;
  XCloseDisplay(display);
  return true;
}

std::optional<unsigned long> X11GivenWindow(unsigned long window) {
  // A connection of its own, for a moment: SDL's is not to be had before it
  // has a window, and asking it about one that does not exist would leave a
  // refusal on its way.
  Display* display = XOpenDisplay(nullptr);
  if (!display) return std::nullopt;
  const Window wanted = window != 0 ? static_cast<Window>(window) : DefaultRootWindow(display);
  XWindowAttributes attributes{};
  // A refusal (no such window) is passed over by the handler in place; the
  // answer says it.
  const bool exists = XGetWindowAttributes(display, wanted, &attributes) != 0;
  XCloseDisplay(display);
  if (!exists) return std::nullopt;
  return static_cast<unsigned long>(wanted);
}

bool WatchGivenWindow(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
  // Event masks are each client's own: this one replaces nothing of the
  // owner's. No key or button mask: a window's button presses go to one
  // client alone, which is its owner.
  XSelectInput(info.info.x11.display, info.info.x11.window, ExposureMask | StructureNotifyMask);
  // The server takes a connection's requests in order: a window there after
  // the selection tells its end from now on, and one gone before it fails
  // this question (the refusal of either request is passed over).
  XWindowAttributes attributes{};
  return XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes) != 0;
}

bool X11WindowDestroyed(const SDL_Event& event, unsigned long window) {
  if (event.type != SDL_SYSWMEVENT || !event.syswm.msg || event.syswm.msg->subsystem != SDL_SYSWM_X11) return false;
  const XEvent& x = event.syswm.msg->msg.x11.event;
  return x.type == DestroyNotify && x.xdestroywindow.window == static_cast<Window>(window);
}

void SetLegacyTitle(SDL_Window* window, const char* text) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  char* list[] = {const_cast<char*>(text)};
  XTextProperty title{};
  if (Xutf8TextListToTextProperty(info.info.x11.display, list, 1, XStdICCTextStyle, &title) < Success) return;
  XSetWMName(info.info.x11.display, info.info.x11.window, &title);
  XFree(title.value);
  XFlush(info.info.x11.display);
}

void PassOverRefusedXRequests() { XSetErrorHandler(PassOver); }

void EndOnLostDisplay() { XSetIOErrorHandler(EndForLostDisplay); }

TFullscreenFollower::TFullscreenFollower() {
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  SDL_AddEventWatch(&TFullscreenFollower::Watch, this);
}

TFullscreenFollower::~TFullscreenFollower() {
  SDL_DelEventWatch(&TFullscreenFollower::Watch, this);
  SDL_EventState(SDL_SYSWMEVENT, SDL_IGNORE);
}

int TFullscreenFollower::Watch(void* self, SDL_Event* event) {
  if (event->type != SDL_SYSWMEVENT || !event->syswm.msg || event->syswm.msg->subsystem != SDL_SYSWM_X11) return 1;
  const XEvent& x = event->syswm.msg->msg.x11.event;
  if (x.type != PropertyNotify) return 1;
  auto* follower = static_cast<TFullscreenFollower*>(self);
  if (follower->StateAtom_ == 0) {
    follower->StateAtom_ = XInternAtom(x.xproperty.display, "_NET_WM_STATE", False);
    follower->FullscreenAtom_ = XInternAtom(x.xproperty.display, "_NET_WM_STATE_FULLSCREEN", False);
  }
  if (x.xproperty.atom == follower->StateAtom_) follower->Follow(x.xproperty.display, x.xproperty.window);
  return 1;
}

void TFullscreenFollower::Follow(void* connection, unsigned long window) {
  Display* display = static_cast<Display*>(connection);
  const bool fullscreen = ListHasAtom(display, window, StateAtom_, FullscreenAtom_);
  XSizeHints hints{};
  long supplied = 0;
  if (!XGetWMNormalHints(display, window, &hints, &supplied)) return;
  const auto freed =
      std::find_if(Freed_.begin(), Freed_.end(), [window](const TFreed& f) { return f.Window == window; });
  constexpr long Fixing = PMinSize | PMaxSize;
  if (fullscreen && freed == Freed_.end()) {
    const bool fixed = (hints.flags & Fixing) == Fixing && hints.min_width == hints.max_width &&
                       hints.min_height == hints.max_height;
    if (!fixed) return;
    Freed_.push_back({window, hints.min_width, hints.min_height});
    hints.flags &= ~Fixing;
  } else if (!fullscreen && freed != Freed_.end()) {
    hints.flags |= Fixing;
    hints.min_width = hints.max_width = freed->Width;
    hints.min_height = hints.max_height = freed->Height;
    Freed_.erase(freed);
  } else {
    return;
  }
  XSetWMNormalHints(display, window, &hints);
  XFlush(display);
}

std::optional<TFrameExtents> AskFrameExtents(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return std::nullopt;
  Display* display = info.info.x11.display;
  const Window xwindow = info.info.x11.window;
  const Atom request = XInternAtom(display, "_NET_REQUEST_FRAME_EXTENTS", False);
  if (!WindowManagerAnswersFrameRequests(display, request)) return std::nullopt;

  XEvent ask{};
  ask.xclient.type = ClientMessage;
  ask.xclient.window = xwindow;
  ask.xclient.message_type = request;
  ask.xclient.format = 32;
  XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &ask);
  XFlush(display);

  const Atom extents = XInternAtom(display, "_NET_FRAME_EXTENTS", False);
  for (int waited = 0; waited <= FrameAnswerMs; ++waited) {
    long widths[4] = {};  // left, right, top, bottom
    if (ReadLongs(display, xwindow, extents, XA_CARDINAL, widths, 4)) {
      const TFrameExtents frame{static_cast<int>(widths[0]), static_cast<int>(widths[1]),
                                static_cast<int>(widths[2]), static_cast<int>(widths[3])};
      if (frame.Left == 0 && frame.Right == 0 && frame.Top == 0 && frame.Bottom == 0) return std::nullopt;
      return frame;
    }
    SDL_Delay(1);
  }
  return std::nullopt;
}

}  // namespace selvane::platform::sdl
