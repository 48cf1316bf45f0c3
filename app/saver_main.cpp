// selvane.scr: Selvane as a Windows screen saver, from the same sources as
// selvane.exe. Windows runs it with /s to show it over the whole screen,
// with /p HWND for the preview in the settings' small picture, and with /c
// (or nothing) for its settings, of which it has none.
#include <cstdio>
#include <string_view>
#include <vector>

#include "app/entry.h"
#include "app/options.h"
#include "platform/system_backend.h"

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + (argc > 0 ? argc : 0));
  const selvane::TParsedOptions parsed = selvane::ParseScreenSaverArguments(args);
  if (!parsed.Options) {
    std::fprintf(stderr, "selvane: %s\n", parsed.Error.c_str());
    return 2;
  }
  selvane::TRunResult result;
  {
    const auto backend = selvane::platform::MakeSystemBackend();
    result = selvane::RunSelvane(*backend, *parsed.Options);
  }
  return selvane::EndProcess(result);
}
