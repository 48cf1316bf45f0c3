// The entry: initialise, set the title, create the main window, run.
#include "entry.h"

#include <cstdio>
#include <exception>

#include "platform/application.h"
#include "platform/errors.h"
#include "main_form.h"

namespace selvane {

int RunSelvane(platform::TBackend& backend) {
  platform::TApplication Application(backend);
  try {
    Application.Initialize();
    Application.Title = "Selvane";
    TForm1* Form1 = Application.CreateForm<TForm1>();
    (void)Form1;
    Application.Run();
  } catch (const platform::EDisplayUnavailable& e) {
    std::fprintf(stderr, "selvane: no display to open the window on (%s)\n", e.what());
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "selvane: %s\n", e.what());
    return 2;
  }
  return 0;
}

}  // namespace selvane
