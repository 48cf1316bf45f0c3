// A measuring aid, loaded into selvane with LD_PRELOAD: counts the frames
// (each frame takes one reading of the program's millisecond clock, the
// boot-time clock, which nothing else in the program reads) and the
// hand-overs of the window's pixels to the display, and once a second
// appends "<monotonic ms> <hand-overs so far> <frames so far>" to the file
// named by SELVANE_FRAME_COUNT_FILE. The program itself is not changed.
#include <SDL.h>
#include <dlfcn.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>

namespace {

using TUpdate = int (*)(SDL_Window*, const SDL_Rect*, int);
using TClockGetTime = int (*)(clockid_t, timespec*);

TClockGetTime RealClock() {
  static const auto real = reinterpret_cast<TClockGetTime>(dlsym(RTLD_NEXT, "clock_gettime"));
  return real;
}

long long NowMs() {
  timespec now{};
  RealClock()(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

long long HandOvers = 0;
long long Frames = 0;
long long LastWrite = 0;

void WriteNowAndThen() {
  const long long now = NowMs();
  if (now - LastWrite < 1000) return;
  LastWrite = now;
  if (const char* path = std::getenv("SELVANE_FRAME_COUNT_FILE")) {
    if (FILE* out = std::fopen(path, "a")) {
      std::fprintf(out, "%lld %lld %lld\n", now, HandOvers, Frames);
      std::fclose(out);
    }
  }
}

}  // namespace

extern "C" int SDL_UpdateWindowSurfaceRects(SDL_Window* window, const SDL_Rect* rects, int count) {
  static const auto real = reinterpret_cast<TUpdate>(dlsym(RTLD_NEXT, "SDL_UpdateWindowSurfaceRects"));
  ++HandOvers;
  return real(window, rects, count);
}

extern "C" int clock_gettime(clockid_t clock, timespec* now) {
  const int result = RealClock()(clock, now);
  if (clock == CLOCK_BOOTTIME) {
    ++Frames;
    WriteNowAndThen();
  }
  return result;
}
