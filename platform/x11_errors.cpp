// The X server's reports of failed requests, kept from ending the program.
//
// SDL handles the display's events by asking the server about the windows
// they name, among them the frame a window manager puts around our window.
// When the window manager destroys that frame (the window is taken off the
// screen and put back, or minimised and restored), a question already on its
// way names a window that no longer exists and the server refuses it. Such a
// refusal reaches the process long after the request was made; Xlib's
// default handler, which SDL's own passes it on to, answers it by printing it
// and ending the process with exit code 1. Nothing the toolkit or SDL does
// depends on any one of these requests having succeeded, so they are passed
// over. A lost connection to the display is another handler's business and
// still ends the program.
#include "x11_errors.h"

#include <X11/Xlib.h>

namespace selvane::platform {

namespace {

int PassOver(Display*, XErrorEvent*) { return 0; }

}  // namespace

void PassOverRefusedXRequests() { XSetErrorHandler(PassOver); }

}  // namespace selvane::platform
