// A backend with no window system behind it, for the toolkit's tests: windows
// are pixel arrays, events are what a test queues, time is a clock the test
// (or the loop's waiting) moves on, boxes are recorded and answered. Timers
// run on the toolkit's own scheduler, as the SDL backend's do.
#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/errors.h"
#include "platform/timer_scheduler.h"

namespace selvane::platform::testing {

class TFakeBackend final : public TBackend {
 public:
  struct TWindow {
    TWindowHandle Handle = 0;
    std::string Caption;
    TWindowParams Params;
    bool Visible = false;
    bool Destroyed = false;
    std::vector<TColor> Pixels;  // client area, row by row
    int Flushes = 0;
    // An Own window's client area is Scale times its Params in pixels.
    int Scale = 1;

    int PixelWidth() const { return Params.ClientWidth * Scale; }
    int PixelHeight() const { return Params.ClientHeight * Scale; }
    TColor At(int x, int y) const { return Pixels[static_cast<std::size_t>(y) * PixelWidth() + x]; }
  };

  // One fill as the toolkit asked for it, before clipping.
  struct TFill {
    TWindowHandle Window;
    TRect Rect;
    TColor Color;
  };

  // The millisecond clock. The loop moves it on to the next due timer when
  // it has to wait for one.
  std::uint32_t Clock = 1000;
  std::uint32_t ResolutionAnswer = 0;
  std::vector<std::uint32_t> ResolutionRequests;
  // Boxes shown, in order, and the button each is dismissed with.
  std::vector<TMessageBoxRequest> Boxes;
  int BoxAnswer = 0;
  // Runs while a box is up, as a system's own modal loop would run: it may
  // hand events to the toolkit with HandNow.
  std::function<void()> WhileBoxShown;
  // The areas a Given or Screen window shows the picture in, and its size:
  // by default one window of 800 by 600.
  std::vector<TRect> GivenAreas = {TRect{0, 0, 800, 600}};
  int GivenWidth = 800;
  int GivenHeight = 600;
  // The desktop's whole scale: Own windows made from now on are this many
  // times their client size, and say so through ShownClientArea.
  int Scale = 1;
  bool OpenFails = false;
  bool Opened = false;
  bool Closed = false;
  // The next flush finds the window's surface lost.
  bool LoseSurfaceAtNextFlush = false;
  std::vector<TFill> Fills;
  std::vector<TWindow> Windows;
  int Rounds = 0;

  // Events for the coming rounds of the loop.
  void Push(const TEvent& event) { Queue_.push_back(event); }
  void PushKey(TWindowHandle window, std::uint16_t key, TShiftState shift = {}) {
    TEvent event;
    event.Kind = TEventKind::KeyDown;
    event.Window = window;
    event.Key = key;
    event.Shift = shift;
    Push(event);
  }
  void PushWindowEvent(TEventKind kind, TWindowHandle window) {
    TEvent event;
    event.Kind = kind;
    event.Window = window;
    Push(event);
  }
  void PushQuit() {
    TEvent event;
    event.Kind = TEventKind::Quit;
    Push(event);
  }
  // Hands an event to the toolkit at once, outside the loop; what the
  // toolkit wrote back stays in it.
  bool HandNow(TEvent& event) { return Sink_ ? Sink_->HandleEvent(event) : true; }

  TWindow& Window(TWindowHandle handle) {
    for (TWindow& window : Windows) {
      if (window.Handle == handle) return window;
    }
    throw std::logic_error("no such window: " + std::to_string(handle));
  }

  // TBackend
  void SetEventSink(TEventSink* sink) override { Sink_ = sink; }

  void Open() override {
    if (OpenFails) throw EDisplayUnavailable("the fake has no display");
    Opened = true;
  }

  void Close() override { Closed = true; }

  TWindowHandle MakeWindow(const TWindowParams& params) override {
    TWindow window;
    window.Handle = static_cast<TWindowHandle>(Windows.size() + 1);
    window.Caption = std::string(params.Caption);
    window.Params = params;
    window.Params.Caption = {};
    if (params.Kind != TWindowKind::Own) {
      // A window given has the size its owner gave it.
      window.Params.ClientWidth = GivenWidth;
      window.Params.ClientHeight = GivenHeight;
    } else {
      window.Scale = Scale;
    }
    window.Pixels.assign(static_cast<std::size_t>(window.PixelWidth()) * window.PixelHeight(), 0);
    Windows.push_back(window);
    return window.Handle;
  }

  void DestroyWindow(TWindowHandle handle) override {
    if (!Closed) Window(handle).Destroyed = true;
  }

  void ShowWindow(TWindowHandle handle, bool visible) override { Window(handle).Visible = visible; }

  int PictureAreas(TWindowHandle handle, std::span<TRect> areas) override {
    if (Window(handle).Params.Kind == TWindowKind::Own) return 0;
    const std::size_t count = std::min(areas.size(), GivenAreas.size());
    std::copy_n(GivenAreas.begin(), count, areas.begin());
    return static_cast<int>(count);
  }

  bool ShownClientArea(TWindowHandle handle, TRect& area) override {
    const TWindow& window = Window(handle);
    if (window.Params.Kind != TWindowKind::Own || window.Scale == 1) return false;
    area = TRect{0, 0, window.PixelWidth(), window.PixelHeight()};
    return true;
  }

  void FillRect(TWindowHandle handle, const TRect& rect, TColor color) override {
    TWindow& window = Window(handle);
    Fills.push_back({handle, rect, color});
    const int width = window.PixelWidth(), height = window.PixelHeight();
    for (int y = std::max(rect.Top, 0); y < std::min(rect.Bottom, height); ++y)
      for (int x = std::max(rect.Left, 0); x < std::min(rect.Right, width); ++x)
        window.Pixels[static_cast<std::size_t>(y) * width + x] = color;
  }

  bool Flush(TWindowHandle handle) override {
    ++Window(handle).Flushes;
    const bool lost = LoseSurfaceAtNextFlush;
    LoseSurfaceAtNextFlush = false;
    return !lost;
  }

  // Hands out the events queued when the round begins, then at most one due
  // timer. With nothing queued it first waits, that is, moves the clock on
  // to the next due timer or by maxWaitMs.
  void WaitEvents(int maxWaitMs) override {
    ++Rounds;
    if (Queue_.empty()) {
      int wait = Scheduler_.MillisecondsToNext(Clock);
      if (wait < 0 || (maxWaitMs >= 0 && maxWaitMs < wait)) wait = maxWaitMs;
      if (wait < 0) throw std::logic_error("the loop would wait for ever: no event is queued and no timer runs");
      Clock += static_cast<std::uint32_t>(wait);
    }
    bool more = true;
    for (std::size_t pending = Queue_.size(); more && pending > 0; --pending) {
      TEvent event = Queue_.front();
      Queue_.pop_front();
      more = HandNow(event);
    }
    if (!more) return;
    if (const TTimerId due = Scheduler_.TakeDue(Clock)) {
      TEvent tick;
      tick.Kind = TEventKind::Timer;
      tick.Timer = due;
      HandNow(tick);
    }
  }

  bool StartTimer(TTimerId timer, std::uint32_t intervalMs) override {
    return Scheduler_.Start(timer, intervalMs, Clock);
  }
  void StopTimer(TTimerId timer) override { Scheduler_.Stop(timer); }

  int ShowMessageBox(const TMessageBoxRequest& request) override {
    Boxes.push_back(request);
    if (WhileBoxShown) WhileBoxShown();
    return BoxAnswer;
  }

  std::uint32_t Milliseconds() override { return Clock; }

  std::uint32_t RequestTimerResolution(std::uint32_t ms) override {
    ResolutionRequests.push_back(ms);
    return ResolutionAnswer;
  }

 private:
  TEventSink* Sink_ = nullptr;
  std::deque<TEvent> Queue_;
  TTimerScheduler Scheduler_;
};

}  // namespace selvane::platform::testing
