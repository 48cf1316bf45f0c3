// The toolkit on a real X display (a private Xvfb): a request that the X
// server refuses, as it refuses one about a window manager's frame that has
// just been destroyed, does not end the program.
#include <SDL.h>
#include <gtest/gtest.h>
// After the test framework: Xlib's macros would change its names.
#include <X11/Xlib.h>

#include <cstdlib>

#include "platform/application.h"
#include "platform/form.h"
#include "platform/sdl/sdl_backend.h"
#include "tests/app/x_session.h"

namespace selvane::platform {
namespace {

// Shows a window, has a request refused by the server, and goes on with the
// event loop; ends the process with exit code 0 if it got through.
[[noreturn]] void RefusedRequestWhileShowing() {
  // As a program starts: the X session of the test has passed over refusals
  // of its own requests, and the child process inherits that.
  XSetErrorHandler(nullptr);
  const auto backend = sdl::MakeSdlBackend();
  TApplication application{*backend};
  application.Initialize();
  TForm* form = application.CreateForm<TForm>();
  form->Show();
  for (int round = 0; round < 5; ++round) application.HandleMessages(10);
  // A window that does not exist, asked about as SDL asks about the windows
  // its events name. Xlib's handler is the process's, whichever connection
  // the refusal comes on.
  Display* display = XOpenDisplay(nullptr);
  if (!display) std::_Exit(3);
  ::Window child = 0;
  int x = 0, y = 0;
  XTranslateCoordinates(display, 0x1FFFFF, DefaultRootWindow(display), 0, 0, &x, &y, &child);
  XSync(display, False);
  for (int round = 0; round < 5; ++round) application.HandleMessages(10);
  std::_Exit(0);
}

TEST(X11DisplayTest, ARefusedRequestDoesNotEndTheProgram) {
  e2e::TXSession session(false);
  setenv("DISPLAY", session.Display().c_str(), 1);
  unsetenv("WAYLAND_DISPLAY");
  setenv("SDL_VIDEODRIVER", "x11", 1);
  // In a child process: Xlib's own answer to a refusal is to print it and end
  // the process with exit code 1.
  EXPECT_EXIT(RefusedRequestWhileShowing(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace selvane::platform
