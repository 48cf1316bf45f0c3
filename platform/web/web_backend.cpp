// The backend contract in the browser. A window is a canvas of the page and
// an image buffer in the program's memory: fills go to the buffer, and the
// area they touched is put on the canvas by the next animation frame of the
// browser (requestAnimationFrame), so the canvas gets at most one picture a
// display refresh however many frames the program makes. Timers are the
// browser's (setTimeout), keys the document's, the close request the page's
// beforeunload, all through emscripten's HTML5 API; the message box is a
// <dialog> of the page. The page's side of each of these is in web_page.js;
// the round's wait itself, which suspends the program, is selvane_page_wait
// below. The clock is performance.now().
//
// The browser calls the program back only while it waits: each callback
// records its event here and wakes the wait, and the next round hands the
// recorded events to the toolkit. So events reach the toolkit in the order
// and at the points they do on the other systems, from the toolkit's own
// loop and the box's nested one.
#include "platform/web/web_backend.h"

#include <emscripten/em_js.h>
#include <emscripten/eventloop.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/desktop_scale.h"
#include "platform/errors.h"
#include "platform/system_backend.h"

extern "C" {
// The page's side (web_page.js).
int selvane_page_open();
void selvane_page_make_canvas(int handle, int width, int height, const char* caption, std::uint8_t* pixels);
void selvane_page_lay_canvas(int handle, int width, int height, std::uint8_t* pixels);
double selvane_page_pixel_ratio();
double selvane_page_view_width();
double selvane_page_view_height();
void selvane_page_destroy_canvas(int handle);
void selvane_page_show_canvas(int handle, int visible);
void selvane_page_put(int handle, int left, int top, int width, int height);
void selvane_page_closed();
double selvane_page_now();
void selvane_page_wake();
int selvane_page_show_box(const char* caption, const char* text, const char* buttons, const char* font, int error,
                          int scale);
int selvane_page_box_result(int box);
void selvane_page_close_box(int box);
}

// A round's wait: until selvane_page_wake, or maxWaitMs when not negative.
// The program is suspended meanwhile (Asyncify) and the browser runs.
EM_ASYNC_JS(void, selvane_page_wait, (int maxWaitMs), {
  await new Promise((resolve) => {
    Module.selvaneWake = resolve;
    if (maxWaitMs >= 0) setTimeout(resolve, maxWaitMs);
  });
  Module.selvaneWake = null;
});

namespace selvane::platform {

namespace web {

namespace {

// Pixels as the canvas's ImageData holds them: red, green, blue, alpha bytes,
// which a TColor (0x00BBGGRR) already is in the low three bytes of a
// little-endian word.
using TPixel = std::uint32_t;
constexpr TPixel Opaque = 0xFF000000u;

// The desktop colours a TColor can name (top bit set): only window text is
// asked for, and black is what it is on the systems the program knows.
TPixel PixelOf(TColor color) {
  const auto value = static_cast<std::uint32_t>(color);
  if (value & 0x80000000u) return Opaque;
  return Opaque | (value & 0x00FFFFFFu);
}

bool Empty(const TRect& r) { return r.Left >= r.Right || r.Top >= r.Bottom; }

TRect Union(const TRect& a, const TRect& b) {
  if (Empty(a)) return b;
  if (Empty(b)) return a;
  return TRect{std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
               std::max(a.Bottom, b.Bottom)};
}

struct TWindow {
  TWindowHandle Handle = 0;
  // The client size the form asked for, in the page's CSS pixels.
  int ClientWidth = 0;
  int ClientHeight = 0;
  // The canvas's own pixels, each one pixel of the display: the client size
  // at the display's whole scale, or what of it the viewport has room for.
  int Width = 0;
  int Height = 0;
  std::vector<TPixel> Pixels;
  // What was filled since it was last put on the canvas.
  TRect Dirty{};
  // Shown since the last flush: the picture goes at once, not at the next
  // animation frame.
  bool Exposed = false;
};

class TWebBackend;

// A browser timer, re-armed each time its event is taken, so that a timer
// that comes due is pending once, however late the loop comes to it, and its
// next period counts from then.
struct TTimerSlot {
  TWebBackend* Backend = nullptr;
  TTimerId Timer = 0;  // 0: a free place
  std::uint32_t Interval = 0;
  long Timeout = 0;    // the browser's setTimeout, 0 when none is armed
  bool Pending = false;
  std::uint64_t PendingSince = 0;  // order in which timers came due
};

class TWebBackend final : public TBackend {
 public:
  ~TWebBackend() override { Close(); }

  void SetEventSink(TEventSink* sink) override { Sink_ = sink; }

  void Open() override {
    if (Opened_) return;
    if (!selvane_page_open()) throw EDisplayUnavailable("no page to show a window in (run in a browser)");
    Opened_ = true;
    // Keys of the whole document: the canvas itself never needs the focus.
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, this, false, &TWebBackend::OnKeyDown);
    // Leaving the page, closing its tab: the close request of the main
    // window. No prompt is asked for.
    emscripten_set_beforeunload_callback(this, &TWebBackend::OnBeforeUnload);
  }

  void Close() override {
    if (!Opened_ || Closed_) return;
    Closed_ = true;
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, false, nullptr);
    emscripten_set_beforeunload_callback(nullptr, nullptr);
    if (Resizing_) emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, false, nullptr);
    for (TTimerSlot& slot : Timers_) Disarm(slot), slot = TTimerSlot{};
    if (FrameRequest_ != 0) emscripten_cancel_animation_frame(FrameRequest_);
    FrameRequest_ = 0;
    // What was drawn last reaches the canvas before it goes; then the page
    // says, quietly, that the program has ended: a page cannot close its tab.
    PutDirty();
    for (const TWindow& window : Windows_) selvane_page_destroy_canvas(static_cast<int>(window.Handle));
    Windows_.clear();
    Queue_.clear();
    selvane_page_closed();
  }

  TWindowHandle MakeWindow(const TWindowParams& params) override {
    if (!Opened_ || Closed_) throw EDisplayUnavailable("the page is not open");
    TWindow window;
    window.Handle = ++LastHandle_;
    window.ClientWidth = std::max(params.ClientWidth, 0);
    window.ClientHeight = std::max(params.ClientHeight, 0);
    Size(window);
    // Black until the first paint clears it to the form's colour.
    window.Pixels.assign(static_cast<std::size_t>(window.Width) * static_cast<std::size_t>(window.Height), Opaque);
    const std::string caption(params.Caption);
    // The page centres every canvas in its viewport; a page has no frame
    // to fix and no position on a screen.
    selvane_page_make_canvas(static_cast<int>(window.Handle), window.Width, window.Height, caption.c_str(),
                             reinterpret_cast<std::uint8_t*>(window.Pixels.data()));
    Windows_.push_back(std::move(window));
    if (!Resizing_) {
      // The viewport's size, or the display's scale, may change (the
      // browser's window resized, zoomed, moved to another monitor).
      Resizing_ = true;
      emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, false, &TWebBackend::OnResize);
    }
    return Windows_.back().Handle;
  }

  bool ShownClientArea(TWindowHandle handle, TRect& area) override {
    const TWindow* window = Find(handle);
    if (!window || (window->Width == window->ClientWidth && window->Height == window->ClientHeight)) return false;
    area = TRect{0, 0, window->Width, window->Height};
    return true;
  }

  void DestroyWindow(TWindowHandle handle) override {
    for (auto it = Windows_.begin(); it != Windows_.end(); ++it) {
      if (it->Handle != handle) continue;
      selvane_page_destroy_canvas(static_cast<int>(handle));
      Windows_.erase(it);
      return;
    }
  }

  void ShowWindow(TWindowHandle handle, bool visible) override {
    TWindow* window = Find(handle);
    if (!window) return;
    selvane_page_show_canvas(static_cast<int>(handle), visible ? 1 : 0);
    if (!visible) return;
    // Shown: its picture is to be drawn, as after a window is mapped.
    TEvent exposure;
    exposure.Kind = TEventKind::Exposure;
    exposure.Window = handle;
    Record(exposure);
    window->Exposed = true;
  }

  void FillRect(TWindowHandle handle, const TRect& rect, TColor color) override {
    TWindow* window = Find(handle);
    if (!window) throw EOutOfResources("ウィンドウがありません");
    const TRect area{std::max(rect.Left, 0), std::max(rect.Top, 0), std::min(rect.Right, window->Width),
                     std::min(rect.Bottom, window->Height)};
    if (Empty(area)) return;
    const TPixel pixel = PixelOf(color);
    for (int y = area.Top; y < area.Bottom; ++y) {
      TPixel* row = window->Pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(window->Width);
      std::fill(row + area.Left, row + area.Right, pixel);
    }
    window->Dirty = Union(window->Dirty, area);
  }

  bool Flush(TWindowHandle handle) override {
    TWindow* window = Find(handle);
    if (!window || Empty(window->Dirty)) return true;
    if (window->Exposed) {
      window->Exposed = false;
      Put(*window);
      return true;
    }
    if (FrameRequest_ == 0) FrameRequest_ = emscripten_request_animation_frame(&TWebBackend::OnAnimationFrame, this);
    // The buffer keeps every pixel: nothing drawn is ever lost.
    return true;
  }

  void WaitEvents(int maxWaitMs) override { Round(maxWaitMs); }

  bool StartTimer(TTimerId timer, std::uint32_t intervalMs) override {
    if (timer == 0 || Closed_) return false;
    TTimerSlot* slot = FindTimer(timer);
    if (!slot) slot = FindTimer(0);
    if (!slot) return false;
    Disarm(*slot);
    slot->Backend = this;
    slot->Timer = timer;
    slot->Interval = intervalMs;
    slot->Pending = false;
    Arm(*slot);
    return true;
  }

  void StopTimer(TTimerId timer) override {
    if (TTimerSlot* slot = timer ? FindTimer(timer) : nullptr) {
      Disarm(*slot);
      *slot = TTimerSlot{};
    }
  }

  // A <dialog> of the page, modal: the page behind it takes no input while
  // it is up, but the canvases go on being drawn. Until it is answered the
  // rounds of the loop go on here, so the program's timers and paints run
  // behind it.
  int ShowMessageBox(const TMessageBoxRequest& request) override {
    std::string buttons;
    for (const std::string& label : request.Buttons) {
      if (!buttons.empty()) buttons += '\n';
      buttons += label;
    }
    const int box = selvane_page_show_box(request.Caption.c_str(), request.Text.c_str(), buttons.c_str(),
                                          request.FontName.c_str(), request.Type == mtError ? 1 : 0, Scale());
    if (box < 0) {
      WriteReportLine(request.Caption, request.Text);
      return -1;
    }
    bool more = true;
    int answer = selvane_page_box_result(box);
    while (more && answer == NoAnswer) {
      more = Round(-1);
      answer = selvane_page_box_result(box);
    }
    if (answer == NoAnswer) {
      // The program is ending while the box is up: the box goes at once.
      selvane_page_close_box(box);
      return -1;
    }
    return answer;
  }

  // performance.now(): milliseconds since the page was opened, whole, the
  // low 32 bits. (Since the page, not the system: a page is told no more.)
  std::uint32_t Milliseconds() override {
    const double now = std::floor(selvane_page_now());
    return now >= 0 ? static_cast<std::uint32_t>(static_cast<std::uint64_t>(now)) : 0u;
  }

  // The browser's timers are what they are (setTimeout: 1 ms asked, at
  // least 4 ms given once timers call timers): every request of 1 ms or
  // more is granted as well as the browser can; 0 ms is refused.
  std::uint32_t RequestTimerResolution(std::uint32_t ms) override { return ms >= 1 ? 0u : 1u; }

 private:
  // What selvane_page_box_result answers while the box is up.
  static constexpr int NoAnswer = -2;

  // One round: waits until something is recorded (at most maxWaitMs when
  // not negative), hands the recorded events to the sink, then at most one
  // due timer. False once the sink wants no more.
  bool Round(int maxWaitMs) {
    if (Queue_.empty() && !AnyTimerPending() && maxWaitMs != 0) selvane_page_wait(maxWaitMs);
    while (!Queue_.empty()) {
      TEvent event = Queue_.front();
      Queue_.pop_front();
      if (!Hand(event)) return false;
    }
    if (TTimerSlot* due = TakeDue()) {
      TEvent tick;
      tick.Kind = TEventKind::Timer;
      tick.Timer = due->Timer;
      if (!Hand(tick)) return false;
    }
    return true;
  }

  bool Hand(TEvent& event) { return !Sink_ || Sink_->HandleEvent(event); }

  // The display's whole scale (platform/desktop_scale.h), from the page's
  // device pixel ratio as it is now.
  static int Scale() { return WholeScale(selvane_page_pixel_ratio()); }

  // The canvas's size in the display's pixels: the client size at the whole
  // scale, where the viewport has room for it; else what room it has, into
  // which the toolkit fits the picture (as a screen saver's small window
  // has it), never clipped. True when the size changed.
  static bool Size(TWindow& window) {
    const double ratio = selvane_page_pixel_ratio();
    const int scale = WholeScale(ratio);
    const auto room = [ratio](double css) { return std::max(static_cast<int>(std::floor(css * ratio)), 1); };
    const int width = std::min(window.ClientWidth * scale, room(selvane_page_view_width()));
    const int height = std::min(window.ClientHeight * scale, room(selvane_page_view_height()));
    const bool changed = width != window.Width || height != window.Height;
    window.Width = width;
    window.Height = height;
    return changed;
  }

  void Record(const TEvent& event) {
    Queue_.push_back(event);
    selvane_page_wake();
  }

  TWindow* Find(TWindowHandle handle) {
    for (TWindow& window : Windows_) {
      if (window.Handle == handle) return &window;
    }
    return nullptr;
  }

  // The window that takes the keys and the page's close request: the first
  // one made, the main form's.
  TWindowHandle KeyWindow() const { return Windows_.empty() ? 0 : Windows_.front().Handle; }

  void Put(TWindow& window) {
    const TRect& d = window.Dirty;
    selvane_page_put(static_cast<int>(window.Handle), d.Left, d.Top, d.Right - d.Left, d.Bottom - d.Top);
    window.Dirty = TRect{};
  }

  void PutDirty() {
    for (TWindow& window : Windows_) {
      if (!Empty(window.Dirty)) Put(window);
    }
  }

  TTimerSlot* FindTimer(TTimerId timer) {
    for (TTimerSlot& slot : Timers_) {
      if (slot.Timer == timer) return &slot;
    }
    return nullptr;
  }

  bool AnyTimerPending() const {
    return std::any_of(Timers_.begin(), Timers_.end(), [](const TTimerSlot& slot) { return slot.Pending; });
  }

  // The timer that came due first; its next period starts now.
  TTimerSlot* TakeDue() {
    TTimerSlot* due = nullptr;
    for (TTimerSlot& slot : Timers_) {
      if (slot.Timer != 0 && slot.Pending && (!due || slot.PendingSince < due->PendingSince)) due = &slot;
    }
    if (!due) return nullptr;
    due->Pending = false;
    Arm(*due);
    return due;
  }

  static void Arm(TTimerSlot& slot) {
    slot.Timeout = emscripten_set_timeout(&TWebBackend::OnTimeout, static_cast<double>(slot.Interval), &slot);
  }

  static void Disarm(TTimerSlot& slot) {
    if (slot.Timeout != 0) emscripten_clear_timeout(slot.Timeout);
    slot.Timeout = 0;
  }

  // The browser's callbacks: each records and wakes the wait.
  static void OnTimeout(void* data) {
    auto& slot = *static_cast<TTimerSlot*>(data);
    slot.Timeout = 0;
    if (slot.Timer == 0 || slot.Pending) return;
    slot.Pending = true;
    slot.PendingSince = ++slot.Backend->TimerOrder_;
    selvane_page_wake();
  }

  static EM_BOOL OnKeyDown(int, const EmscriptenKeyboardEvent* key, void* data) {
    auto* self = static_cast<TWebBackend*>(data);
    // keyCode is the virtual-key code the handlers know (Esc is 27, and no
    // other key gives 27); one past 16 bits is no key of theirs.
    if (key->keyCode == 0 || key->keyCode > 0xFFFF || self->KeyWindow() == 0) return EM_FALSE;
    TEvent event;
    event.Kind = TEventKind::KeyDown;
    event.Window = self->KeyWindow();
    event.Key = static_cast<std::uint16_t>(key->keyCode);
    event.Shift = TShiftState{key->shiftKey != 0, key->altKey != 0, key->ctrlKey != 0};
    self->Record(event);
    // The browser keeps its own keys (reload, leaving full screen, ...).
    return EM_FALSE;
  }

  static const char* OnBeforeUnload(int, const void*, void* data) {
    auto* self = static_cast<TWebBackend*>(data);
    if (self->KeyWindow() != 0) {
      TEvent close;
      close.Kind = TEventKind::CloseRequest;
      close.Window = self->KeyWindow();
      self->Record(close);
    }
    return nullptr;  // no question to the user
  }

  // The viewport or the display's scale changed: each canvas is laid out
  // again, and one whose size changed is drawn again whole, as after an
  // exposure.
  static EM_BOOL OnResize(int, const EmscriptenUiEvent*, void* data) {
    auto* self = static_cast<TWebBackend*>(data);
    if (self->Closed_) return EM_FALSE;
    for (TWindow& window : self->Windows_) {
      if (Size(window)) {
        window.Pixels.assign(static_cast<std::size_t>(window.Width) * static_cast<std::size_t>(window.Height), Opaque);
        window.Dirty = TRect{};
        TEvent exposure;
        exposure.Kind = TEventKind::Exposure;
        exposure.Window = window.Handle;
        self->Record(exposure);
        window.Exposed = true;
      }
      selvane_page_lay_canvas(static_cast<int>(window.Handle), window.Width, window.Height,
                              reinterpret_cast<std::uint8_t*>(window.Pixels.data()));
    }
    return EM_FALSE;
  }

  static EM_BOOL OnAnimationFrame(double, void* data) {
    auto* self = static_cast<TWebBackend*>(data);
    self->FrameRequest_ = 0;
    self->PutDirty();
    return EM_FALSE;
  }

  TEventSink* Sink_ = nullptr;
  bool Opened_ = false;
  bool Closed_ = false;
  std::vector<TWindow> Windows_;
  TWindowHandle LastHandle_ = 0;
  std::deque<TEvent> Queue_;
  // As many timers as the other systems' tables hold.
  std::array<TTimerSlot, 16> Timers_{};
  std::uint64_t TimerOrder_ = 0;
  long FrameRequest_ = 0;
  // The viewport's changes are followed once there is a window.
  bool Resizing_ = false;
};

}  // namespace

std::unique_ptr<TBackend> MakeWebBackend() { return std::make_unique<TWebBackend>(); }

}  // namespace web

std::unique_ptr<TBackend> MakeSystemBackend() { return web::MakeWebBackend(); }

}  // namespace selvane::platform
