// The entry: initialise, set the title, create the main window, run; then
// end as the run ended.
#include "app/entry.h"

#include <cstdio>
#include <exception>

#include "system/stop_signals.h"
#include "platform/application.h"
#include "platform/errors.h"
#include "app/main_form.h"

namespace selvane {

namespace {

platform::TWindowKind WindowKindOf(TShowKind kind) {
  switch (kind) {
    case TShowKind::Given:
      return platform::TWindowKind::Given;
    case TShowKind::Screen:
      return platform::TWindowKind::Screen;
    case TShowKind::Window:
    case TShowKind::Settings:
      break;
  }
  return platform::TWindowKind::Own;
}

}  // namespace

TRunResult RunSelvane(platform::TBackend& backend, const TShowOptions& show) {
  TRunResult result;
  platform::TApplication Application(backend);
  try {
    Application.Initialize();
    Application.Title = "Selvane";
    if (show.Kind == TShowKind::Settings) {
      // A screen saver with nothing to set: the box says so, over the
      // window that asked, and that is all.
      Application.BoxOwner = show.Handle;
      Application.MessageDlg(NoSettingsText, platform::mtInformation, platform::mbOK, 0);
      return result;
    }
    Application.ShowMainFormIn(WindowKindOf(show.Kind), show.Handle);
    TForm1* Form1 = Application.CreateForm<TForm1>();
    (void)Form1;
    Application.Run();
    result.Signal = Application.EndSignal();
    result.ExitCode = Application.ExitCode();
  } catch (const platform::EGivenWindowGone&) {
    // Gone before the first frame: there is nothing left to draw on.
    result.ExitCode = 0;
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
