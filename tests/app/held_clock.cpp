// A testing aid, loaded into selvane with LD_PRELOAD: the program's
// millisecond clock (the boot-time clock, which only the program's own
// readings use) runs as ever until SIGUSR1, then stands still, so the window
// settles on one frame that a test can work out for itself. Every reading
// the program took, in order (repeats left out: a frame with no time passed
// changes nothing), is written to the file named by SELVANE_CLOCK_LOG once
// the clock stands, one decimal millisecond value a line, first the reading
// at show time. The program itself is not changed.
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using TClockGetTime = int (*)(clockid_t, timespec*);

// About half an hour of readings at one a millisecond.
constexpr std::size_t LogCapacity = 2u << 20;

std::uint32_t Log[LogCapacity];
std::size_t Logged = 0;
bool Overflowed = false;
std::atomic<bool> HoldAsked{false};
bool Held = false;
timespec HeldAt{};

void AskHold(int) { HoldAsked.store(true); }

// As the program turns a reading into milliseconds.
std::uint32_t Milliseconds(const timespec& t) {
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(t.tv_sec) * 1000u +
                                    static_cast<std::uint64_t>(t.tv_nsec) / 1000000u);
}

void WriteLog() {
  const char* path = std::getenv("SELVANE_CLOCK_LOG");
  if (!path) return;
  // Whole or not at all: written aside, then renamed into place.
  const std::string part = std::string(path) + ".part";
  FILE* out = std::fopen(part.c_str(), "w");
  if (!out) return;
  if (Overflowed) std::fputs("overflow\n", out);
  for (std::size_t i = 0; i < Logged; ++i) std::fprintf(out, "%u\n", Log[i]);
  if (std::fclose(out) == 0) std::rename(part.c_str(), path);
}

__attribute__((constructor)) void Install() {
  struct sigaction action {};
  action.sa_handler = AskHold;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGUSR1, &action, nullptr);
}

}  // namespace

extern "C" int clock_gettime(clockid_t clock, timespec* now) {
  static const auto real = reinterpret_cast<TClockGetTime>(dlsym(RTLD_NEXT, "clock_gettime"));
  if (clock != CLOCK_BOOTTIME) return real(clock, now);
  if (Held) {
    *now = HeldAt;
    return 0;
  }
  const int result = real(clock, now);
  if (result != 0) return result;
  const std::uint32_t ms = Milliseconds(*now);
  if (Logged == 0 || Log[Logged - 1] != ms) {
    if (Logged < LogCapacity) {
      Log[Logged++] = ms;
    } else {
      Overflowed = true;
    }
  }
  if (HoldAsked.load()) {
    // The reading just taken is the last one: the frame that takes it is the
    // one the window keeps.
    Held = true;
    HeldAt = *now;
    WriteLog();
  }
  return 0;
}
