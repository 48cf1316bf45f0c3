// The end of main for both programs, on the window system this build is for.
#include <cstdio>

#include "app/entry.h"
#include "platform/system_backend.h"

namespace selvane {

int RunOnSystem(const TParsedOptions& parsed) {
  if (!parsed.Options) {
    std::fprintf(stderr, "selvane: %s\n", parsed.Error.c_str());
    return 2;
  }
  TRunResult result;
  {
    // The window system is let go before the process ends.
    const auto backend = platform::MakeSystemBackend();
    result = RunSelvane(*backend, *parsed.Options);
  }
  return EndProcess(result);
}

}  // namespace selvane
