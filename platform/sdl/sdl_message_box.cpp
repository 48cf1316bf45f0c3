// Modal boxes through SDL_ShowMessageBox.
#include "sdl_message_box.h"

#include <SDL.h>
#include <langinfo.h>
#include <locale.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace selvane::platform::sdl {

namespace {

// Whether the locale the environment selects encodes text as UTF-8, asked
// without changing the process's own locale.
bool EnvironmentLocaleIsUtf8() {
  locale_t locale = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
  if (locale == static_cast<locale_t>(0)) return false;
  const char* codeset = nl_langinfo_l(CODESET, locale);
  const bool utf8 = codeset && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
  freelocale(locale);
  return utf8;
}

}  // namespace

int ShowSdlMessageBox(const TMessageBoxRequest& request) {
  // On X11 the box is drawn by a helper that takes its locale from the
  // environment and shows Japanese text only under a UTF-8 one.
  if (!EnvironmentLocaleIsUtf8()) setenv("LC_ALL", "C.UTF-8", 1);

  std::vector<SDL_MessageBoxButtonData> buttons;
  for (std::size_t i = 0; i < request.Buttons.size(); ++i) {
    Uint32 flags = 0;
    if (i == 0) flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
    if (i + 1 == request.Buttons.size()) flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
    buttons.push_back(SDL_MessageBoxButtonData{flags, static_cast<int>(i), request.Buttons[i].c_str()});
  }
  SDL_MessageBoxData data{};
  switch (request.Type) {
    case mtError:
      data.flags = SDL_MESSAGEBOX_ERROR;
      break;
  }
  data.window = nullptr;  // no owner: the box is centred on the screen
  data.title = request.Caption.c_str();
  data.message = request.Text.c_str();
  data.numbuttons = static_cast<int>(buttons.size());
  data.buttons = buttons.data();
  int pressed = -1;
  if (SDL_ShowMessageBox(&data, &pressed) != 0) {
    // No box can be shown: the message must not be lost.
    std::fprintf(stderr, "%s: %s\n", request.Caption.c_str(), request.Text.c_str());
    return -1;
  }
  return pressed;
}

}  // namespace selvane::platform::sdl
