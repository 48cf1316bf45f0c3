// A testing aid, loaded into selvane with LD_PRELOAD: the window the program
// is given is destroyed, by a client of its own as the window's owner would,
// at one moment of the program's taking it that SELVANE_DESTROY_GIVEN_AT
// names: "take", just before SDL takes the window, or "watch", once SDL has
// it and just before the program asks to be told of its end. Whatever the
// program does then comes after the window is gone, every time. The program
// itself is not changed.
#include <SDL.h>
#include <X11/Xlib.h>
#include <dlfcn.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

bool At(const char* moment) {
  const char* asked = std::getenv("SELVANE_DESTROY_GIVEN_AT");
  return asked && std::strcmp(asked, moment) == 0;
}

void Destroy(Window window) {
  static bool done = false;
  if (done) return;
  done = true;
  Display* display = XOpenDisplay(nullptr);
  if (!display) return;
  XDestroyWindow(display, window);
  XSync(display, False);
  XCloseDisplay(display);
}

}  // namespace

extern "C" SDL_Window* SDL_CreateWindowFrom(const void* data) {
  using TReal = SDL_Window* (*)(const void*);
  static const auto real = reinterpret_cast<TReal>(dlsym(RTLD_NEXT, "SDL_CreateWindowFrom"));
  if (At("take")) Destroy(static_cast<Window>(reinterpret_cast<std::uintptr_t>(data)));
  return real(data);
}

extern "C" int XSelectInput(Display* display, Window window, long mask) {
  using TReal = int (*)(Display*, Window, long);
  static const auto real = reinterpret_cast<TReal>(dlsym(RTLD_NEXT, "XSelectInput"));
  // The program's own request for the given window's events.
  if (At("watch") && mask == (ExposureMask | StructureNotifyMask)) Destroy(window);
  return real(display, window, mask);
}
