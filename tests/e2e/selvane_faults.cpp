// selvane with faults a test asks for, for the end-to-end tests of the error
// boxes: the real entry, window and boxes on the system's backend, with the
// program's services wrapped as the environment says. Built only with the
// tests; the program itself has no such switches.
//
//   SELVANE_FAULT_RESOLUTION=1   the timer-resolution request is refused
//   SELVANE_FAULT_FILL_AT_MS=N   the first fill of the first frame whose clock
//                                reading lies N ms or more after the show
//                                reading fails, as a window that cannot be
//                                drawn on fails
//   SELVANE_FAULT_LOG=FILE       every clock reading the program takes, in
//                                order ("r <reading>"), the frame that failed
//                                ("f <index of its reading>") and the first
//                                box's dismissal ("d <button>"); from then on
//                                the clock stands still, so the window keeps
//                                showing one known frame
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/entry.h"
#include "tests/support/forwarding_backend.h"
#include "platform/errors.h"
#include "platform/system_backend.h"

namespace {

long EnvNumber(const char* name, long otherwise) {
  const char* value = std::getenv(name);
  return value && *value ? std::strtol(value, nullptr, 10) : otherwise;
}

}  // namespace

int main() {
  using namespace selvane;
  TRunResult result;
  {
    const auto system = platform::MakeSystemBackend();
    platform::testing::TForwardingBackend faulty(*system);

    if (EnvNumber("SELVANE_FAULT_RESOLUTION", 0) != 0) {
      faulty.RequestResolution = [](std::uint32_t) { return 1u; };
    }

    const long failAtMs = EnvNumber("SELVANE_FAULT_FILL_AT_MS", -1);
    std::FILE* log = nullptr;
    if (const char* path = std::getenv("SELVANE_FAULT_LOG")) log = std::fopen(path, "w");
    long readings = 0;
    std::uint32_t showReading = 0, lastReading = 0;
    bool frozen = false, inFrame = false, failed = false;
    faulty.Clock = [&] {
      const std::uint32_t now = frozen ? lastReading : system->Milliseconds();
      if (readings == 0) showReading = now;
      lastReading = now;
      ++readings;
      // Every reading after the first starts a frame, whose fills follow
      // until the flush that ends it.
      inFrame = readings > 1;
      if (log) std::fprintf(log, "r %u\n", now);
      return now;
    };
    faulty.BeforeFill = [&](const TRect&) {
      if (!inFrame || failed || failAtMs < 0 || lastReading - showReading < static_cast<std::uint32_t>(failAtMs)) return;
      failed = true;
      if (log) std::fprintf(log, "f %ld\n", readings - 1);
      throw platform::EOutOfResources("ウィンドウに描画できません (テストによる障害)");
    };
    faulty.AfterFlush = [&] { inFrame = false; };
    faulty.MessageBox = [&](const platform::TMessageBoxRequest& box) {
      const int pressed = system->ShowMessageBox(box);
      if (log && !frozen) std::fprintf(log, "d %d\n", pressed);
      frozen = true;
      return pressed;
    };

    result = RunSelvane(faulty);
    if (log) std::fclose(log);
  }
  return EndProcess(result);
}
