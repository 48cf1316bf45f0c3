// Running the toolkit on SDL's dummy video driver: a real window surface to
// fill and read back, no display, and no event source but the events a test
// pushes itself.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/application.h"
#include "platform/form.h"

namespace selvane::platform::testing {

// The colour at a client pixel of a window's surface, as 0x00BBGGRR.
inline TColor SurfacePixel(SDL_Window* window, int x, int y) {
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  const Uint8* row = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch;
  Uint32 pixel = 0;
  SDL_memcpy(&pixel, row + x * surface->format->BytesPerPixel, surface->format->BytesPerPixel);
  Uint8 r, g, b;
  SDL_GetRGB(pixel, surface->format, &r, &g, &b);
  return r | (g << 8) | (b << 16);
}

// Fakes for everything the toolkit reaches outside the window.
struct TFakeSystem {
  std::uint32_t Clock = 1000;
  std::uint32_t PeriodResult = 0;
  int BoxAnswer = 0;
  std::vector<TMessageBoxRequest> Boxes;

  TSystemServices Services() {
    TSystemServices services;
    services.timeGetTime = [this] { return Clock; };
    services.timeBeginPeriod = [this](std::uint32_t) { return PeriodResult; };
    services.ShowMessageBox = [this](const TMessageBoxRequest& box) {
      Boxes.push_back(box);
      return BoxAnswer;
    };
    return services;
  }
};

class DummyVideoTest : public ::testing::Test {
 public:
  void SetUp() override {
    // Named explicitly: with no display SDL could pick another driver.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    Application = std::make_unique<TApplication>(System.Services());
    Application->Title = "Probe";
    Application->Initialize();
    Form = Application->CreateForm<TForm>();
    Form->Caption = "Probe";
    Form->ClientWidth = 400;
    Form->ClientHeight = 400;
  }

  // Ends the loop with a failure if a test's own way out never comes.
  void ArmWatchdog(std::uint32_t ms = 10000) {
    Watchdog = std::make_unique<TTimer>(*Form);
    Watchdog->SetInterval(ms);
    Watchdog->OnTimer = [this](TObject*) {
      ADD_FAILURE() << "the loop did not end by itself";
      Application->Terminate();
    };
    Watchdog->SetEnabled(true);
  }

  SDL_Window* Window() const { return SDL_GetWindowFromID(Form->WindowId()); }

  // The colour at a client pixel, as 0x00BBGGRR.
  TColor PixelAt(int x, int y) const {
    return SurfacePixel(Window(), x, y);
  }

  void PushKey(SDL_Keycode key, Uint16 mod = KMOD_NONE) const {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.windowID = Form->WindowId();
    event.key.state = SDL_PRESSED;
    event.key.keysym.sym = key;
    event.key.keysym.mod = mod;
    SDL_PushEvent(&event);
  }

  void PushWindowEvent(Uint8 what) const {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = Form->WindowId();
    event.window.event = what;
    SDL_PushEvent(&event);
  }

  static void PushQuit() {
    SDL_Event event{};
    event.type = SDL_QUIT;
    SDL_PushEvent(&event);
  }

  TFakeSystem System;
  std::unique_ptr<TApplication> Application;
  TForm* Form = nullptr;
  std::unique_ptr<TTimer> Watchdog;

  void TearDown() override {
    Watchdog.reset();
    Application.reset();
  }
};

}  // namespace selvane::platform::testing
