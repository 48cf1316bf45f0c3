// The entry: initialise, set the title, create the main window, run; then
// end as the run ended.
#include "app/entry.h"

#include <cstdio>
#include <exception>

#include "common/stop_signals.h"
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
  if (result.Signal != 0) return EndBySignal(result.Signal);
  return result.ExitCode;
}

}  // namespace selvane
