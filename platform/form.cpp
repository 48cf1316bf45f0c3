// The form's window over SDL: made hidden from the form's properties, drawn
// on through its surface, brought to the screen once per dispatched event.
#include "form.h"

#include <SDL.h>

#include <algorithm>
#include <string>

#include "application.h"

namespace selvane::platform {

namespace {

// A colour with the top bit set names a desktop colour; the only one the
// toolkit knows is window text, which is black.
void ChannelsOf(TColor color, Uint8& r, Uint8& g, Uint8& b) {
  if (static_cast<std::uint32_t>(color) & 0x80000000u) color = clBlack;
  r = static_cast<Uint8>(color & 0xFF);
  g = static_cast<Uint8>((color >> 8) & 0xFF);
  b = static_cast<Uint8>((color >> 16) & 0xFF);
}

}  // namespace

// The window and its surface. Fills go straight to the surface; the rows
// they touched are brought to the screen with one rectangle per flush, since
// every rectangle costs a round trip to the display.
struct TForm::TWindow final : TCanvasTarget {
  SDL_Window* Window = nullptr;
  // Asked for again at the first fill after each flush, so a surface that
  // SDL replaced (after a resize) is never drawn on.
  SDL_Surface* Surface = nullptr;
  bool Dirty = false;
  int DirtyLeft = 0, DirtyTop = 0, DirtyRight = 0, DirtyBottom = 0;

  ~TWindow() {
    if (Window) SDL_DestroyWindow(Window);
  }

  SDL_Surface* AcquireSurface() {
    if (!Surface) {
      Surface = SDL_GetWindowSurface(Window);
      if (!Surface) throw EOutOfResources(std::string("ウィンドウに描画できません (") + SDL_GetError() + ")");
    }
    return Surface;
  }

  void Fill(const TRect& rect, TColor color) override {
    SDL_Surface* surface = AcquireSurface();
    const int left = std::max(rect.Left, 0);
    const int top = std::max(rect.Top, 0);
    const int right = std::min(rect.Right, surface->w);
    const int bottom = std::min(rect.Bottom, surface->h);
    if (left >= right || top >= bottom) return;
    Uint8 r, g, b;
    ChannelsOf(color, r, g, b);
    SDL_Rect area{left, top, right - left, bottom - top};
    if (SDL_FillRect(surface, &area, SDL_MapRGB(surface->format, r, g, b)) != 0) {
      throw EOutOfResources(std::string("ウィンドウに描画できません (") + SDL_GetError() + ")");
    }
    if (!Dirty) {
      Dirty = true;
      DirtyLeft = left, DirtyTop = top, DirtyRight = right, DirtyBottom = bottom;
    } else {
      DirtyLeft = std::min(DirtyLeft, left);
      DirtyTop = std::min(DirtyTop, top);
      DirtyRight = std::max(DirtyRight, right);
      DirtyBottom = std::max(DirtyBottom, bottom);
    }
  }

  // false: the surface had been replaced, what was drawn is lost.
  bool Flush() {
    Surface = nullptr;
    if (!Dirty) return true;
    Dirty = false;
    SDL_Rect area{DirtyLeft, DirtyTop, DirtyRight - DirtyLeft, DirtyBottom - DirtyTop};
    return SDL_UpdateWindowSurfaceRects(Window, &area, 1) == 0;
  }
};

TForm::TForm(TApplication& Owner) : Application_(Owner) {}

TForm::~TForm() {
  Canvas.SetTarget(nullptr);
  Components_.clear();
}

std::uint32_t TForm::WindowId() const { return Window_ ? SDL_GetWindowID(Window_->Window) : 0; }

void TForm::ApplyProperties(const TFormDescription& d) {
  Name = std::string(d.Name);
  Left = d.Left;
  Top = d.Top;
  Caption = std::string(d.Caption);
  ClientWidth = d.ClientWidth;
  ClientHeight = d.ClientHeight;
  BorderStyle = d.BorderStyle;
  Color = d.Color;
  Font.Charset = d.Font.Charset;
  Font.Color = d.Font.Color;
  Font.Height = d.Font.Height;
  Font.Name = std::string(d.Font.Name);
  Font.Style = d.Font.Style;
  OldCreateOrder = d.OldCreateOrder;
  Position = d.Position;
  PixelsPerInch = d.PixelsPerInch;
  TextHeight = d.TextHeight;
}

TTimer& TForm::AddTimer(const TTimerDescription& d) {
  auto timer = std::make_unique<TTimer>(*this);
  timer->SetEnabled(false);
  timer->Name = std::string(d.Name);
  timer->Left = d.Left;
  timer->Top = d.Top;
  if (d.Interval) timer->SetInterval(*d.Interval);
  Components_.push_back(std::move(timer));
  return *Components_.back();
}

void TForm::ThrowUnpublished(std::string_view name) {
  throw EToolkitError("フォームの記述が指すメンバ " + std::string(name) + " は公開されていません");
}

void TForm::Close() {
  const bool isMain = Application_.MainForm() == this;
  if (isMain && Application_.Terminated()) return;
  // Nothing here asks whether the form may close: no form of this toolkit
  // objects.
  TCloseAction action = caHide;
  if (OnClose) OnClose(this, action);
  if (action == caNone) return;
  if (isMain) {
    Application_.Terminate();
  } else if (Window_ && Visible_) {
    SDL_HideWindow(Window_->Window);
    Visible_ = false;
  }
}

void TForm::CreateHandle() {
  if (Window_) return;
  // The surface path through shared memory; the accelerated one draws the
  // surface through OpenGL and recreates the window, at many times the cost.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // A dialog frame on X11 is asked for by the window's type; the window
  // manager decides what the frame offers.
  SDL_SetHint(SDL_HINT_X11_WINDOW_TYPE,
              BorderStyle == bsDialog ? "_NET_WM_WINDOW_TYPE_DIALOG" : "_NET_WM_WINDOW_TYPE_NORMAL");
  Uint32 flags = SDL_WINDOW_HIDDEN;
  if (BorderStyle == bsSizeable) flags |= SDL_WINDOW_RESIZABLE;
  const int x = Position == poScreenCenter ? int(SDL_WINDOWPOS_CENTERED) : Left;
  const int y = Position == poScreenCenter ? int(SDL_WINDOWPOS_CENTERED) : Top;
  SDL_Window* window = SDL_CreateWindow(Caption.c_str(), x, y, ClientWidth, ClientHeight, flags);
  if (!window) throw EDisplayUnavailable(SDL_GetError());
  Window_ = std::make_unique<TWindow>();
  Window_->Window = window;
  Canvas.SetTarget(Window_.get());
}

void TForm::Show() {
  CreateHandle();
  Application_.Dispatch(this, [this] {
    if (OnShow) OnShow(this);
  });
  // A main form closed by its own show event never appears.
  if (Application_.Terminated() && Application_.MainForm() == this) return;
  SDL_ShowWindow(Window_->Window);
  Visible_ = true;
}

void TForm::HandlePaint() {
  if (Window_) {
    // The display keeps no copy of a covered window: what comes back starts
    // from the background colour.
    Window_->Fill(TRect{0, 0, 1 << 20, 1 << 20}, Color);
    FlushDrawing();
  }
  if (OnPaint) OnPaint(this);
}

bool TForm::FlushDrawing() { return Window_ ? Window_->Flush() : true; }

void TForm::LeaveWindowToExit() {
  if (Window_) Window_->Window = nullptr;
}

}  // namespace selvane::platform
