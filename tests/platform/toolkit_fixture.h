// The toolkit on the fake backend: an application with one form of 400 by 400
// pixels, a clock that moves only when the loop waits or a test moves it, and
// events queued by the test.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "tests/support/fake_backend.h"
#include "platform/application.h"
#include "platform/form.h"

namespace selvane::platform::testing {

class ToolkitTest : public ::testing::Test {
 public:
  void SetUp() override {
    Application = std::make_unique<TApplication>(Backend);
    Application->Title = "Probe";
    Application->Initialize();
    Form = Application->CreateForm<TForm>();
    Form->Caption = "Probe";
    Form->ClientWidth = 400;
    Form->ClientHeight = 400;
  }

  void TearDown() override {
    Watchdog.reset();
    Application.reset();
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

  TFakeBackend::TWindow& Window() { return Backend.Window(Form->Handle()); }
  TColor PixelAt(int x, int y) { return Window().At(x, y); }

  void PushKey(std::uint16_t key, TShiftState shift = {}) { Backend.PushKey(Form->Handle(), key, shift); }
  void PushWindowEvent(TEventKind kind) { Backend.PushWindowEvent(kind, Form->Handle()); }

  TFakeBackend Backend;
  std::unique_ptr<TApplication> Application;
  TForm* Form = nullptr;
  std::unique_ptr<TTimer> Watchdog;
};

}  // namespace selvane::platform::testing
