// A measuring aid, loaded into selvane with LD_PRELOAD: counts the window
// updates (one per frame that drew) and once a second appends
// "<monotonic ms> <updates so far>" to the file named by
// SELVANE_FRAME_COUNT_FILE. The program itself is not changed.
#include <SDL.h>
#include <dlfcn.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>

namespace {

using TUpdate = int (*)(SDL_Window*, const SDL_Rect*, int);

long long NowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

long long Updates = 0;
long long LastWrite = 0;

}  // namespace

extern "C" int SDL_UpdateWindowSurfaceRects(SDL_Window* window, const SDL_Rect* rects, int count) {
  static TUpdate real = reinterpret_cast<TUpdate>(dlsym(RTLD_NEXT, "SDL_UpdateWindowSurfaceRects"));
  ++Updates;
  const long long now = NowMs();
  if (now - LastWrite >= 1000) {
    LastWrite = now;
    if (const char* path = std::getenv("SELVANE_FRAME_COUNT_FILE")) {
      if (FILE* out = std::fopen(path, "a")) {
        std::fprintf(out, "%lld %lld\n", now, Updates);
        std::fclose(out);
      }
    }
  }
  return real(window, rects, count);
}
