// Reading back what an SDL window's surface holds, for the tests that run the
// SDL backend on the dummy video driver (a real surface, no display).
#pragma once

#include <SDL.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "paint/paint.h"
#include "platform/backend.h"
#include "platform/sdl/sdl_backend.h"

namespace selvane::testing {

// The colour at a client pixel of the window's surface, as 0x00BBGGRR.
inline TColor SurfacePixel(SDL_Window* window, int x, int y) {
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  const Uint8* row = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch;
  Uint32 pixel = 0;
  SDL_memcpy(&pixel, row + x * surface->format->BytesPerPixel, surface->format->BytesPerPixel);
  Uint8 r, g, b;
  SDL_GetRGB(pixel, surface->format, &r, &g, &b);
  return r | (g << 8) | (b << 16);
}

// The top left width by height pixels of the surface, row by row; empty when
// the surface is smaller or cannot be had.
inline std::vector<TColor> SurfacePicture(SDL_Window* window, int width, int height) {
  std::vector<TColor> picture;
  SDL_Surface* surface = window ? SDL_GetWindowSurface(window) : nullptr;
  if (!surface || surface->w < width || surface->h < height) return picture;
  picture.reserve(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) picture.push_back(SurfacePixel(window, x, y));
  return picture;
}

// The SDL backend opened on the dummy video driver (named explicitly: with no
// display SDL could pick another driver), its events going to sink, and one
// window of the main window's shape made on it, with whatever SDL queued on
// its own while making it flushed.
inline std::unique_ptr<platform::TBackend> OpenDummyBackend(platform::TEventSink& sink, const char* caption,
                                                             platform::TWindowHandle& window) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  auto backend = platform::sdl::MakeSdlBackend();
  backend->SetEventSink(&sink);
  backend->Open();
  platform::TWindowParams params;
  params.Caption = caption;
  params.ClientWidth = 400;
  params.ClientHeight = 400;
  params.Dialog = true;
  params.Centred = true;
  window = backend->MakeWindow(params);
  return backend;
}

}  // namespace selvane::testing
