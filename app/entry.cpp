// The entry: initialise, set the title, create the main window, run; then
// end as the run ended.
#include "app/entry.h"

#include <signal.h>

#include <cstdio>
#include <exception>

#include "platform/application.h"
#include "platform/errors.h"
#include "app/main_form.h"

namespace selvane {

TRunResult RunSelvane(platform::TBackend& backend) {
  TRunResult result;
  platform::TApplication Application(backend);
  try {
    Application.Initialize();
    Application.Title = "Selvane";
    TForm1* Form1 = Application.CreateForm<TForm1>();
    (void)Form1;
    Application.Run();
    result.Signal = Application.EndSignal();
  } catch (const platform::EDisplayUnavailable& e) {
    // The backend's message names the problem: no display, or which one
    // could not be opened.
    std::fprintf(stderr, "selvane: %s\n", e.what());
    result.ExitCode = 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "selvane: %s\n", e.what());
    result.ExitCode = 2;
  }
  return result;
}

int EndProcess(const TRunResult& result) {
  if (result.Signal != 0) {
    std::fflush(nullptr);
    signal(result.Signal, SIG_DFL);
#if defined(SIG_UNBLOCK) && !defined(_WIN32)  // (mingw names SIG_UNBLOCK, has no signal masks)
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, result.Signal);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
#endif
    raise(result.Signal);
  }
  return result.ExitCode;
}

}  // namespace selvane
