// bare-sdl-window: the least a 1 ms SDL2 animation can do, as a yardstick for
// what the running window costs. A 400 by 400 window drawn through its
// surface (the shared-memory path, as selvane draws), woken every
// millisecond by SDL's own wait, pushing one small rectangle to the display
// on every wake-up; SIGINT or SIGTERM ends it.
//
//   bare-sdl-window
//
// Only for window_pace.sh; it draws nothing worth seeing.
#include <SDL.h>

#include <cstdio>

int main() {
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "bare-sdl-window: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Window* window = SDL_CreateWindow("bare-sdl-window", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 400, 400, 0);
  SDL_Surface* surface = window ? SDL_GetWindowSurface(window) : nullptr;
  if (!surface) {
    std::fprintf(stderr, "bare-sdl-window: %s\n", SDL_GetError());
    return 1;
  }
  Uint32 step = 0;
  for (bool running = true; running;) {
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, 1)) {
      do {
        if (event.type == SDL_QUIT) running = false;
        if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          surface = SDL_GetWindowSurface(window);
          if (!surface) return 1;
        }
      } while (SDL_PollEvent(&event));
    }
    // A 4 by 4 square walking along a row, one pixel a wake-up.
    const SDL_Rect square{static_cast<int>(step % 396), 198, 4, 4};
    SDL_FillRect(surface, &square, SDL_MapRGB(surface->format, 255, static_cast<Uint8>(step), 0));
    SDL_UpdateWindowSurfaceRects(window, &square, 1);
    ++step;
  }
  SDL_Quit();
  return 0;
}
