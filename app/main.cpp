// Selvane: a spiral galaxy and a star field in a 400 by 400 window; on Linux
// also an xscreensaver hack (--root, --window-id ID).
#include <cstdlib>
#include <string_view>
#include <vector>

#include "app/entry.h"
#include "app/options.h"

int main(int argc, char** argv) {
#ifdef _WIN32
  // On Windows this is the window program alone, as it always was; the
  // screen saver is selvane.scr (saver_main.cpp).
  (void)argc;
  (void)argv;
  const selvane::TParsedOptions parsed{selvane::TShowOptions{}, {}};
#else
  const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + (argc > 0 ? argc : 0));
  const selvane::TParsedOptions parsed = selvane::ParseHackArguments(args, std::getenv("XSCREENSAVER_WINDOW"));
#endif
  return selvane::RunOnSystem(parsed);
}
