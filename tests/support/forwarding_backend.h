// A backend that hands every operation on to another one, with the parts a
// test replaces: the program's clock, the timer-resolution request and the
// message boxes (so the main window runs on a clock the test drives, without
// boxes on a screen), and a fill that fails, as a window that cannot be drawn
// on fails, chosen by its number or by a test's own rule; and a look at each
// event on its way to the toolkit. The inner backend's own timers keep its
// own clock.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "platform/backend.h"
#include "platform/errors.h"

namespace selvane::platform::testing {

class TForwardingBackend final : public TBackend {
 public:
  explicit TForwardingBackend(TBackend& inner) : Inner_(inner) {}

  // Empty: the inner backend's.
  std::function<std::uint32_t()> Clock;
  std::function<std::uint32_t(std::uint32_t ms)> RequestResolution;
  std::function<int(const TMessageBoxRequest&)> MessageBox;

  // Fills counted from 0; the one numbered FailAt raises the error a window
  // without a surface raises, with FailureMessage, and is recorded.
  long Fills = 0;
  long FailAt = -1;
  std::string FailureMessage = "描画できません";
  std::optional<TRect> Failed;
  // Called before every fill; may raise the window's error itself.
  std::function<void(const TRect&)> BeforeFill;
  // Called after every fill that was made, with its colour.
  std::function<void(const TRect&, TColor)> AfterFill;
  // Called after every flush, which ends the drawing of one event.
  std::function<void()> AfterFlush;
  // Called with every event before the toolkit handles it.
  std::function<void(const TEvent&)> BeforeEvent;

  void SetEventSink(TEventSink* sink) override {
    Tap_.Sink = sink;
    Inner_.SetEventSink(sink ? &Tap_ : nullptr);
  }
  void Open() override { Inner_.Open(); }
  void Close() override { Inner_.Close(); }
  TWindowHandle MakeWindow(const TWindowParams& params) override { return Inner_.MakeWindow(params); }
  void DestroyWindow(TWindowHandle window) override { Inner_.DestroyWindow(window); }
  void ShowWindow(TWindowHandle window, bool visible) override { Inner_.ShowWindow(window, visible); }
  int PictureAreas(TWindowHandle window, std::span<TRect> areas) override { return Inner_.PictureAreas(window, areas); }
  bool ShownClientArea(TWindowHandle window, TRect& area) override { return Inner_.ShownClientArea(window, area); }
  void FillRect(TWindowHandle window, const TRect& rect, TColor color) override {
    if (BeforeFill) BeforeFill(rect);
    if (Fills++ == FailAt) {
      Failed = rect;
      throw EOutOfResources(FailureMessage);
    }
    Inner_.FillRect(window, rect, color);
    if (AfterFill) AfterFill(rect, color);
  }
  bool Flush(TWindowHandle window) override {
    const bool kept = Inner_.Flush(window);
    if (AfterFlush) AfterFlush();
    return kept;
  }
  void WaitEvents(int maxWaitMs) override { Inner_.WaitEvents(maxWaitMs); }
  bool StartTimer(TTimerId timer, std::uint32_t intervalMs) override { return Inner_.StartTimer(timer, intervalMs); }
  void StopTimer(TTimerId timer) override { Inner_.StopTimer(timer); }
  int ShowMessageBox(const TMessageBoxRequest& request) override {
    return MessageBox ? MessageBox(request) : Inner_.ShowMessageBox(request);
  }
  std::uint32_t Milliseconds() override { return Clock ? Clock() : Inner_.Milliseconds(); }
  std::uint32_t RequestTimerResolution(std::uint32_t ms) override {
    return RequestResolution ? RequestResolution(ms) : Inner_.RequestTimerResolution(ms);
  }

 private:
  struct TTap final : TEventSink {
    explicit TTap(TForwardingBackend* owner) : Owner(owner) {}
    TForwardingBackend* Owner;
    TEventSink* Sink = nullptr;
    bool HandleEvent(TEvent& event) override {
      if (Owner->BeforeEvent) Owner->BeforeEvent(event);
      return Sink->HandleEvent(event);
    }
  };

  TBackend& Inner_;
  TTap Tap_{this};
};

}  // namespace selvane::platform::testing
