// selvane.scr: Selvane as a Windows screen saver, from the same sources as
// selvane.exe. Windows runs it with /s to show it over the whole screen,
// with /p HWND for the preview in the settings' small picture, and with /c
// (or nothing) for its settings, of which it has none.
#include <string_view>
#include <vector>

#include "app/entry.h"
#include "app/options.h"

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + (argc > 0 ? argc : 0));
  const selvane::TParsedOptions parsed = selvane::ParseScreenSaverArguments(args);
  return selvane::RunOnSystem(parsed);
}
