// The toolkit's message box as a window of the SDL backend: laid out from its
// text, drawn on the window's surface (text through SDL2_ttf, the icon by
// coverage), and worked by the keys and the mouse.
//
// Layout, at the desktop's usual 96 dots per inch; on a desktop of whole
// scale k every size below is k times as large, the text set at k times its
// size by the font itself (never a picture blown up):
//
//   +--------------------------------------------+
//   |  (X)  text, wrapped to at most              |  white
//   |       MaxTextWidth pixels                   |
//   |--------------------------------------------|
//   |                              [   OK   ]     |  grey band
//   +--------------------------------------------+
//
// On a screen too small for that, the box keeps within the work area, frame
// included: the text wraps narrower, the lines that still do not fit give
// way to an ellipsis, and the buttons narrow before they would leave it.
#include "platform/sdl/sdl_dialog.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/sdl/error_icon.h"
#include "platform/sdl/placement.h"
#include "platform/sdl/sdl_font.h"
#include "platform/sdl/text_wrap.h"
#include "platform/sdl/wayland_display.h"
#include "platform/sdl/wayland_picture.h"
#include "platform/sdl/x11_quirks.h"

namespace selvane::platform::sdl {

// A surface of the process's own, freed with it. Outside the unnamed
// namespace: the box's state, declared in the header, holds some.
struct TSurface {
  SDL_Surface* Surface = nullptr;
  TSurface() = default;
  explicit TSurface(SDL_Surface* surface) : Surface(surface) {}
  TSurface(TSurface&& other) noexcept : Surface(other.Surface) { other.Surface = nullptr; }
  TSurface& operator=(TSurface&& other) noexcept {
    std::swap(Surface, other.Surface);
    return *this;
  }
  ~TSurface() {
    if (Surface) SDL_FreeSurface(Surface);
  }
};

namespace {

// The size of the text's em in pixels: 10.5 points.
constexpr int TextPixels = 14;
constexpr int Margin = 20;
constexpr int IconSize = 32;
constexpr int IconGap = 14;
constexpr int MaxTextWidth = 440;
// Japanese reads better with a little more room between lines than the
// font's own line height gives.
constexpr int LineGap = 3;
constexpr int MinContentWidth = 220;
constexpr int ButtonWidth = 88;
constexpr int ButtonHeight = 28;
constexpr int ButtonGap = 8;
constexpr int BandPadding = 12;

struct TRgb {
  Uint8 R, G, B;
};

constexpr TRgb ContentColour{255, 255, 255};
constexpr TRgb BandColour{240, 240, 240};
constexpr TRgb BandLineColour{223, 223, 223};
constexpr SDL_Color TextColour{0, 0, 0, 255};
constexpr TRgb ButtonFace{225, 225, 225};
constexpr TRgb ButtonBorder{173, 173, 173};
constexpr TRgb HoverFace{229, 241, 251};
constexpr TRgb PressedFace{204, 228, 247};
constexpr TRgb AccentBorder{0, 120, 215};

void Fill(SDL_Surface* surface, const SDL_Rect& area, TRgb colour) {
  SDL_FillRect(surface, &area, SDL_MapRGB(surface->format, colour.R, colour.G, colour.B));
}

// A frame of the given width just inside the area.
void Outline(SDL_Surface* surface, const SDL_Rect& area, int width, TRgb colour) {
  Fill(surface, SDL_Rect{area.x, area.y, area.w, width}, colour);
  Fill(surface, SDL_Rect{area.x, area.y + area.h - width, area.w, width}, colour);
  Fill(surface, SDL_Rect{area.x, area.y, width, area.h}, colour);
  Fill(surface, SDL_Rect{area.x + area.w - width, area.y, width, area.h}, colour);
}

// Blends a surface with its own alpha onto the target at x, y.
void Blend(SDL_Surface* source, SDL_Surface* target, int x, int y) {
  if (!source) return;
  SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_BLEND);
  SDL_Rect at{x, y, source->w, source->h};
  SDL_BlitSurface(source, nullptr, target, &at);
}

}  // namespace

struct TSdlDialog::TImpl {
  TMessageBoxRequest Request;
  // The desktop's whole scale: every size of the layout is this many times
  // the one above.
  int Scale = 1;
  SDL_Window* Window = nullptr;
  // On a Wayland compositor, the box's pixels (SDL's surface there would go
  // through OpenGL).
  std::unique_ptr<TWaylandPicture> Wayland;
  bool TtfStarted = false;
  TTF_Font* Font = nullptr;

  // Laid out once: the client area, the icon, the text's lines and where
  // they go, the buttons and their labels.
  int Width = 0, Height = 0;
  int BandTop = 0;
  // The work area's size, which the box and its frame keep within.
  int AreaWidth = 0, AreaHeight = 0;
  SDL_Point IconAt{};
  std::vector<std::uint32_t> IconPixels;
  TSurface Icon;
  SDL_Point TextAt{};
  int LineSkip = 0;
  std::vector<TSurface> Lines;
  std::vector<SDL_Rect> Buttons;
  std::vector<TSurface> Labels;

  // What the user is doing.
  int Focused = 0;   // the button Enter and Space press; 0, the default, at first
  int Hovered = -1;  // under the mouse
  int Pressed = -1;  // the mouse went down on it
  bool CentrePending = false;
  // The font has every character of the text and the labels.
  bool ShowsEveryCharacter = true;
  bool Done = false;
  int Result = -1;

  ~TImpl() {
    Lines.clear();
    Labels.clear();
    Icon = TSurface();
    Wayland.reset();
    if (Window) SDL_DestroyWindow(Window);
    if (Font) TTF_CloseFont(Font);
    if (TtfStarted) TTF_Quit();
  }

  bool Open(SDL_Window* owner) {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return false;
    std::string shown = Request.Text;
    for (const std::string& label : Request.Buttons) shown += label;
    const std::optional<TFontFile> file = FindDialogFont(Request.FontName, shown);
    if (!file) return false;
    ShowsEveryCharacter = file->ShowsEveryCharacter;
    if (TTF_Init() != 0) return false;
    TtfStarted = true;
    Font = TTF_OpenFontIndex(file->Path.c_str(), S(TextPixels), file->Index);
    if (!Font) return false;
    TTF_SetFontHinting(Font, TTF_HINTING_LIGHT);
    return Show(owner);
  }

  // Lays the box out to fit the work area of the owner's display (the first
  // display without one), then makes and shows it.
  bool Show(SDL_Window* owner) {
    int x = 0, y = 0;
    if (!WorkArea(owner, x, y, AreaWidth, AreaHeight)) AreaWidth = AreaHeight = 1 << 16;
    Layout(AreaWidth, AreaHeight);
    return MakeWindow(owner);
  }

  // A size of the layout at the desktop's scale.
  int S(int size) const { return size * Scale; }

  int Measure(std::string_view text) const {
    int width = 0, height = 0;
    if (text.empty()) return 0;
    TTF_SizeUTF8(Font, std::string(text).c_str(), &width, &height);
    return width;
  }

  TSurface Render(const std::string& text) const {
    if (text.empty()) return TSurface();
    return TSurface(TTF_RenderUTF8_Blended(Font, text.c_str(), TextColour));
  }

  // The box's parts for a client area of at most maxWidth by maxHeight,
  // where the smallest box allows.
  void Layout(int maxWidth, int maxHeight) {
    Lines.clear();
    Buttons.clear();
    Labels.clear();
    const int buttons = static_cast<int>(Request.Buttons.size());
    const int margin = S(Margin), iconSize = S(IconSize), iconGap = S(IconGap);
    const int bandPadding = S(BandPadding), buttonHeight = S(ButtonHeight), buttonGap = S(ButtonGap);
    const int bandHeight = buttons > 0 ? bandPadding + buttonHeight + bandPadding : 0;
    const int textRoom =
        std::clamp(maxWidth - margin - iconSize - iconGap - margin, 8 * S(TextPixels), S(MaxTextWidth));
    std::vector<std::string> lines =
        WrapText(Request.Text, textRoom, [this](std::string_view piece) { return Measure(piece); });
    LineSkip = TTF_FontLineSkip(Font) + S(LineGap);
    // Lines that do not fit: the last that does ends in an ellipsis.
    const auto fitting = static_cast<std::size_t>(std::max((maxHeight - 2 * margin - bandHeight) / LineSkip, 1));
    if (lines.size() > fitting) {
      lines.resize(fitting);
      std::string& last = lines.back();
      while (!last.empty() && Measure(last + "…") > textRoom) {
        // Back to the start of the last character.
        do last.pop_back();
        while (!last.empty() && (static_cast<unsigned char>(last.back()) & 0xC0) == 0x80);
      }
      last += "…";
    }
    int textWidth = 0;
    for (const std::string& line : lines) {
      textWidth = std::max(textWidth, Measure(line));
      Lines.push_back(Render(line));
    }
    const int textHeight = LineSkip * static_cast<int>(lines.size());

    // Buttons of their usual width, narrower where the area is.
    int buttonWidth = S(ButtonWidth);
    for (const std::string& label : Request.Buttons) buttonWidth = std::max(buttonWidth, Measure(label) + S(24));
    const int gaps = std::max(buttons - 1, 0) * buttonGap;
    if (buttons > 0 && buttons * buttonWidth + gaps + 2 * bandPadding > maxWidth) {
      buttonWidth = std::max((maxWidth - 2 * bandPadding - gaps) / buttons, 1);
    }
    const int buttonsWidth = buttons * buttonWidth + gaps;

    const int contentWidth =
        std::max(iconSize + iconGap + textWidth, std::min(S(MinContentWidth), maxWidth - 2 * margin));
    Width = std::max(margin + contentWidth + margin, buttonsWidth + 2 * bandPadding);
    const int contentHeight = std::max(iconSize, textHeight);
    BandTop = margin + contentHeight + margin;
    Height = BandTop + bandHeight;

    // A short text stands level with the icon's middle.
    IconAt = SDL_Point{margin, margin + (contentHeight - iconSize) / 2};
    TextAt = SDL_Point{margin + iconSize + iconGap, margin + (contentHeight - textHeight) / 2};

    // Drawn at its size, by coverage, as sharp at every scale.
    IconPixels.assign(static_cast<std::size_t>(iconSize) * iconSize, 0);
    PaintErrorIcon(IconPixels, iconSize);
    Icon = TSurface(SDL_CreateRGBSurfaceWithFormatFrom(IconPixels.data(), iconSize, iconSize, 32, iconSize * 4,
                                                       SDL_PIXELFORMAT_ARGB8888));

    // Buttons at the right of the band, the first one leftmost.
    int x = Width - bandPadding - buttonsWidth;
    for (const std::string& label : Request.Buttons) {
      Buttons.push_back(SDL_Rect{x, BandTop + bandPadding, buttonWidth, buttonHeight});
      Labels.push_back(Render(label));
      x += buttonWidth + buttonGap;
    }
  }

  bool MakeWindow(SDL_Window* owner) {
    // A dialog frame, which the window manager keeps above its owner.
    HintWindowKind(/*dialog=*/true);
    const int display = owner ? std::max(SDL_GetWindowDisplayIndex(owner), 0) : 0;
    const int centred = static_cast<int>(SDL_WINDOWPOS_CENTERED_DISPLAY(display));
    Window = SDL_CreateWindow(Request.Caption.c_str(), centred, centred, Width, Height, SDL_WINDOW_HIDDEN);
    if (!Window) return false;
    Wayland = TWaylandPicture::Make(Window);
    // SDL's own surface shows nothing on Wayland: without ours, no box.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!Wayland && driver && SDL_strcmp(driver, "wayland") == 0) return false;
    SetLegacyTitle(Window, Request.Caption.c_str());
    if (owner) SDL_SetWindowModalFor(Window, owner);
    // Centred as the user sees it, frame included: before the window is
    // mapped where the window manager tells the frame, else at its first
    // event once mapped. A frame that would leave the work area narrows the
    // box first.
    if (const auto frame = AskFrameExtents(Window)) {
      const int widthLeft = AreaWidth - frame->Left - frame->Right;
      const int heightLeft = AreaHeight - frame->Top - frame->Bottom;
      if (Width > widthLeft || Height > heightLeft) {
        Layout(widthLeft, heightLeft);
        SDL_SetWindowSize(Window, Width, Height);
      }
      CentreFrame(Window, *frame, /*clientPosition=*/false);
    } else {
      CentrePending = true;
    }
    SDL_ShowWindow(Window);
    if (Wayland) {
      KeepWaylandWindowSize(Window);
      // On Wayland the box becomes its owner's dialog only once it is shown.
      if (owner) SDL_SetWindowModalFor(Window, owner);
    }
    SDL_RaiseWindow(Window);
    Paint();
    return true;
  }

  void Paint() {
    SDL_Surface* surface = Wayland ? Wayland->Surface(Width, Height) : SDL_GetWindowSurface(Window);
    if (!surface) return;
    Fill(surface, SDL_Rect{0, 0, Width, BandTop}, ContentColour);
    Blend(Icon.Surface, surface, IconAt.x, IconAt.y);
    for (std::size_t k = 0; k < Lines.size(); ++k) {
      Blend(Lines[k].Surface, surface, TextAt.x, TextAt.y + static_cast<int>(k) * LineSkip);
    }
    if (!Buttons.empty()) {
      Fill(surface, SDL_Rect{0, BandTop, Width, Height - BandTop}, BandColour);
      Fill(surface, SDL_Rect{0, BandTop, Width, S(1)}, BandLineColour);
    }
    for (std::size_t k = 0; k < Buttons.size(); ++k) {
      const SDL_Rect& button = Buttons[k];
      const int index = static_cast<int>(k);
      const bool pressed = Pressed == index && Hovered == index;
      Fill(surface, button, pressed ? PressedFace : Hovered == index ? HoverFace : ButtonFace);
      // The keyboard's button has a border twice as wide in the accent
      // colour, so the focus is seen.
      if (Focused == index) {
        Outline(surface, button, S(2), AccentBorder);
      } else {
        Outline(surface, button, S(1), Hovered == index ? AccentBorder : ButtonBorder);
      }
      if (SDL_Surface* label = Labels[k].Surface) {
        Blend(label, surface, button.x + (button.w - label->w) / 2, button.y + (button.h - label->h) / 2);
      }
    }
    if (Wayland) {
      const SDL_Rect all{0, 0, Width, Height};
      Wayland->HandOver(&all, 1);
    } else {
      SDL_UpdateWindowSurface(Window);
    }
  }

  int ButtonAt(int x, int y) const {
    const SDL_Point point{x, y};
    for (std::size_t k = 0; k < Buttons.size(); ++k) {
      if (SDL_PointInRect(&point, &Buttons[k])) return static_cast<int>(k);
    }
    return -1;
  }

  void Finish(int result) {
    if (Done) return;
    Done = true;
    Result = result;
    SDL_HideWindow(Window);
  }

  // Esc and the close box: the last button, the box's cancel button.
  void Cancel() { Finish(static_cast<int>(Buttons.size()) - 1); }

  void MoveFocus(int step) {
    const int count = static_cast<int>(Buttons.size());
    if (count == 0) return;
    Focused = ((Focused + step) % count + count) % count;
    Paint();
  }

  void HandleKey(const SDL_KeyboardEvent& key) {
    // A key held down since before the box came is not an answer to it.
    if (key.repeat) return;
    const bool shift = (key.keysym.mod & KMOD_SHIFT) != 0;
    switch (key.keysym.sym) {
      case SDLK_RETURN:
      case SDLK_KP_ENTER:
      case SDLK_SPACE:
        if (!Buttons.empty()) Finish(Focused);
        break;
      case SDLK_ESCAPE:
        Cancel();
        break;
      case SDLK_F4:
        // Alt+F4 where no window manager takes it.
        if (key.keysym.mod & KMOD_ALT) Cancel();
        break;
      case SDLK_TAB:
        MoveFocus(shift ? -1 : 1);
        break;
      case SDLK_LEFT:
      case SDLK_UP:
        MoveFocus(-1);
        break;
      case SDLK_RIGHT:
      case SDLK_DOWN:
        MoveFocus(1);
        break;
      default:
        break;
    }
  }

  void HandleEvent(const SDL_Event& event, bool active) {
    if (Done) return;
    switch (event.type) {
      case SDL_WINDOWEVENT:
        if (CentrePending) CentrePending = !CentreByKnownFrame(Window);
        switch (event.window.event) {
          case SDL_WINDOWEVENT_EXPOSED:
            Paint();
            break;
          case SDL_WINDOWEVENT_CLOSE:
            if (active) Cancel();
            break;
          case SDL_WINDOWEVENT_LEAVE:
            if (Hovered != -1) {
              Hovered = -1;
              Paint();
            }
            break;
          default:
            break;
        }
        break;
      case SDL_KEYDOWN:
        if (active) HandleKey(event.key);
        break;
      case SDL_MOUSEMOTION:
        if (const int under = ButtonAt(event.motion.x, event.motion.y); under != Hovered) {
          Hovered = under;
          Paint();
        }
        break;
      case SDL_MOUSEBUTTONDOWN:
        if (active && event.button.button == SDL_BUTTON_LEFT) {
          Pressed = Hovered = ButtonAt(event.button.x, event.button.y);
          if (Pressed >= 0) Focused = Pressed;
          Paint();
        }
        break;
      case SDL_MOUSEBUTTONUP:
        if (event.button.button == SDL_BUTTON_LEFT && Pressed >= 0) {
          const int released = ButtonAt(event.button.x, event.button.y);
          const int pressed = Pressed;
          Pressed = -1;
          if (active && released == pressed) {
            Finish(pressed);
          } else {
            Paint();
          }
        }
        break;
      default:
        break;
    }
  }
};

TSdlDialog::TSdlDialog(const TMessageBoxRequest& request, SDL_Window* owner, int scale)
    : Impl_(std::make_unique<TImpl>()) {
  Impl_->Request = request;
  Impl_->Scale = std::max(scale, 1);
  if (!Impl_->Open(owner)) Impl_.reset();
}

TSdlDialog::~TSdlDialog() = default;

bool TSdlDialog::Shown() const { return Impl_ != nullptr; }
std::uint32_t TSdlDialog::WindowId() const { return Impl_ ? SDL_GetWindowID(Impl_->Window) : 0; }
int TSdlDialog::Width() const { return Impl_ ? Impl_->Width : 0; }
int TSdlDialog::Height() const { return Impl_ ? Impl_->Height : 0; }

void TSdlDialog::HandleEvent(const SDL_Event& event, bool active) {
  if (Impl_) Impl_->HandleEvent(event, active);
}

void TSdlDialog::Raise() {
  if (Impl_ && !Impl_->Done) GiveKeyboard(Impl_->Window);
}

bool TSdlDialog::ShowsEveryCharacter() const { return !Impl_ || Impl_->ShowsEveryCharacter; }

bool TSdlDialog::Done() const { return !Impl_ || Impl_->Done; }
int TSdlDialog::Result() const { return Impl_ ? Impl_->Result : -1; }

}  // namespace selvane::platform::sdl
