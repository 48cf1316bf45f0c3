// The form: one top-level window described by a stored form description
// (its properties, its components and the names of its event handlers), with
// show, close, key-down and paint events, Close and its Canvas. The window
// itself is made by the backend when the form is first shown. The main form
// of an application told to show it in a window it is given (a screen
// saver's) draws there instead, its client area fitted to that window's
// size.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "platform/backend.h"
#include "platform/canvas.h"
#include "platform/errors.h"
#include "platform/events.h"
#include "platform/timer.h"
#include "platform/types.h"

namespace selvane::platform {

class TApplication;

struct TFont {
  TFontCharset Charset = DEFAULT_CHARSET;
  TColor Color = clWindowText;
  int Height = -11;
  std::string Name;
  TFontStyles Style = 0;
};

struct TFontDescription {
  TFontCharset Charset;
  TColor Color;
  int Height;
  std::string_view Name;
  TFontStyles Style;
};

// A timer component of a form description. An interval that is not stored
// leaves the timer's default.
struct TTimerDescription {
  std::string_view Name;
  bool Enabled;
  std::optional<std::uint32_t> Interval;
  std::string_view OnTimer;
  int Left;
  int Top;
};

// A stored form description: plain constant data. Handlers are named, and
// bound by name to the form's published methods when the form is created;
// an empty name binds nothing.
struct TFormDescription {
  std::string_view Name;
  int Left;
  int Top;
  std::string_view Caption;
  int ClientWidth;
  int ClientHeight;
  TFormBorderStyle BorderStyle;
  TColor Color;
  TFontDescription Font;
  bool OldCreateOrder;
  TPosition Position;
  int PixelsPerInch;
  int TextHeight;
  std::string_view OnShow;
  std::string_view OnClose;
  std::string_view OnKeyDown;
  std::string_view OnPaint;
  std::span<const TTimerDescription> Timers;
};

// A form class's published members, by the names its description uses:
// event handlers, and the fields that receive its components.
template <class TOwner>
struct TPublished {
  using TNotifyMethod = void (TOwner::*)(TObject*);
  using TCloseMethod = void (TOwner::*)(TObject*, TCloseAction&);
  using TKeyMethod = void (TOwner::*)(TObject*, std::uint16_t&, TShiftState);
  using TTimerField = TTimer* TOwner::*;

  std::string_view Name;
  std::variant<TNotifyMethod, TCloseMethod, TKeyMethod, TTimerField> Member;
};

class TForm : public TObject {
 public:
  explicit TForm(TApplication& Owner);
  ~TForm() override;
  TForm(const TForm&) = delete;
  TForm& operator=(const TForm&) = delete;

  std::string Name;
  std::string Caption;
  TFormBorderStyle BorderStyle = bsSizeable;
  int Left = 0;
  int Top = 0;
  int ClientWidth = 320;
  int ClientHeight = 240;
  // The background: the window is cleared to it before each paint event.
  TColor Color = clBlack;
  TPosition Position = poDesigned;
  TFont Font;
  // The form's described state that nothing reads: kept as the description
  // stores it, so that the form holds the whole of its description, as
  // TTimer does its Left and Top. PixelsPerInch and TextHeight are the
  // metrics the description was laid out with (text TextHeight pixels high at
  // PixelsPerInch dots per inch); on a desktop of another scale the window
  // grows by the whole factor the backend measures (platform/desktop_scale.h),
  // not by these.
  int PixelsPerInch = 96;
  int TextHeight = 12;
  bool OldCreateOrder = false;

  TNotifyEvent OnShow;
  TCloseEvent OnClose;
  TKeyEvent OnKeyDown;
  TNotifyEvent OnPaint;

  TCanvas Canvas;

  // Raises OnClose; unless the handler sets the action to caNone, the main
  // form then tells the application to terminate, and any other form leaves
  // the screen. A main form whose application is already terminating does
  // not close again.
  void Close();

  TApplication& Application() const { return Application_; }
  TBackend& Backend() const { return Backend_; }
  bool Visible() const { return Visible_; }
  // The form's window, 0 while it has none.
  TWindowHandle Handle() const { return Handle_; }

  // Reads a stored description: properties, components and event bindings.
  // Throws EToolkitError when it names a member that is not published.
  template <class TOwner>
  void ReadDescription(TOwner& self, const TFormDescription& description,
                       std::span<const TPublished<TOwner>> published);

  // The toolkit's own operations, used by the application's event loop and
  // the form's timers.
  // Makes the window (hidden) if there is none; throws EDisplayUnavailable.
  void CreateHandle();
  // Raises OnShow while the window is hidden, then shows it.
  void Show();
  // A paint request: clears the client area to Color, brings it to the
  // screen, then raises OnPaint. In a given window, or in a window of its own
  // on a scaled desktop, the picture is first fitted anew to the window's
  // size.
  void HandlePaint();
  // Brings what the canvas drew since the last flush to the screen. Returns
  // false when the window's surface was lost, so the picture must be redrawn.
  bool FlushDrawing();
  // The form knows every timer it owns, so that a timer event finds its
  // timer only while that timer runs.
  void AttachTimer(TTimer& timer);
  void DetachTimer(TTimer& timer);
  TTimer* RunningTimer(TTimerId id) const;

 private:
  void ApplyProperties(const TFormDescription& description);
  void FitToWindow();
  TTimer& AddTimer(const TTimerDescription& description);
  [[noreturn]] static void ThrowUnpublished(std::string_view name);

  TApplication& Application_;
  TBackend& Backend_;
  bool Visible_ = false;
  TWindowHandle Handle_ = 0;
  // Drawn in a window it was given: the canvas fits the client area to it.
  // (A window of its own is fitted only where the backend shows its client
  // area at another size: see TBackend::ShownClientArea.)
  bool Fitted_ = false;
  std::vector<TTimer*> Timers_;
  std::vector<std::unique_ptr<TTimer>> Components_;
};

template <class TOwner>
void TForm::ReadDescription(TOwner& self, const TFormDescription& description,
                            std::span<const TPublished<TOwner>> published) {
  using P = TPublished<TOwner>;
  auto find = [&]<class M>(std::string_view name, std::type_identity<M>) -> M {
    for (const P& entry : published) {
      if (entry.Name == name) {
        if (const M* member = std::get_if<M>(&entry.Member)) return *member;
      }
    }
    ThrowUnpublished(name);
  };
  auto notify = [&](std::string_view name) -> TNotifyEvent {
    if (name.empty()) return {};
    auto method = find(name, std::type_identity<typename P::TNotifyMethod>{});
    return [&self, method](TObject* Sender) { (self.*method)(Sender); };
  };

  ApplyProperties(description);
  OnShow = notify(description.OnShow);
  OnPaint = notify(description.OnPaint);
  if (!description.OnClose.empty()) {
    auto method = find(description.OnClose, std::type_identity<typename P::TCloseMethod>{});
    OnClose = [&self, method](TObject* Sender, TCloseAction& Action) { (self.*method)(Sender, Action); };
  }
  if (!description.OnKeyDown.empty()) {
    auto method = find(description.OnKeyDown, std::type_identity<typename P::TKeyMethod>{});
    OnKeyDown = [&self, method](TObject* Sender, std::uint16_t& Key, TShiftState Shift) {
      (self.*method)(Sender, Key, Shift);
    };
  }
  for (const TTimerDescription& timer : description.Timers) {
    auto field = find(timer.Name, std::type_identity<typename P::TTimerField>{});
    TTimer& component = AddTimer(timer);
    component.OnTimer = notify(timer.OnTimer);
    self.*field = &component;
    component.SetEnabled(timer.Enabled);
  }
}

}  // namespace selvane::platform
