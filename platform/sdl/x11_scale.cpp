// The X desktop's scale: GDK_SCALE from the environment, Xft.dpi from the
// resource database the desktop keeps on the display's root window
// (RESOURCE_MANAGER), read through Xlib's own resource manager.
#include "platform/sdl/x11_scale.h"

#include <X11/Xlib.h>
#include <X11/Xresource.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "platform/desktop_scale.h"

namespace selvane::platform::sdl {

namespace {

// Xft.dpi as the database has it; nothing where it is not set.
std::optional<std::string> XftDpi() {
  // A connection of its own, for a moment: SDL's is not to be had before it
  // has a window, and the window is made at the size this decides.
  Display* display = XOpenDisplay(nullptr);
  if (!display) return std::nullopt;
  std::optional<std::string> dpi;
  // The database as the display had it when the connection was opened.
  if (const char* resources = XResourceManagerString(display)) {
    XrmInitialize();
    if (XrmDatabase database = XrmGetStringDatabase(resources)) {
      char* type = nullptr;
      XrmValue value{};
      if (XrmGetResource(database, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr) {
        dpi = std::string(value.addr, strnlen(value.addr, value.size));
      }
      XrmDestroyDatabase(database);
    }
  }
  XCloseDisplay(display);
  return dpi;
}

}  // namespace

int X11DesktopScale() {
  const char* gdk = std::getenv("GDK_SCALE");
  const std::optional<std::string> dpi = XftDpi();
  return XDesktopScale(gdk ? std::optional<std::string_view>(gdk) : std::nullopt,
                       dpi ? std::optional<std::string_view>(*dpi) : std::nullopt);
}

}  // namespace selvane::platform::sdl
