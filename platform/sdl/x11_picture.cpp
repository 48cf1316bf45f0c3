// Converted pixels for X visuals that SDL's window surfaces do not know, and
// fills for windows too large to hold. The conversion is a table per channel
// made once from the visual's masks, each 8-bit level taken to the nearest
// level of the display's channel, so a 10-bit channel shows every one of our
// levels exactly. Rectangles go to the window with XPutImage, fills with
// XFillRectangle, then one XSync, as SDL's own surfaces do.
#include "platform/sdl/x11_picture.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>

namespace selvane::platform::sdl {

struct TX11Picture::TState {
  Display* Connection = nullptr;
  ::Window Target = 0;
  Visual* Kind = nullptr;
  int Depth = 0;
  GC Context = nullptr;
  SDL_Surface* Surface = nullptr;
  XImage* Image = nullptr;

  void Release() {
    if (Image) {
      // The pixels belong to the surface.
      Image->data = nullptr;
      XDestroyImage(Image);
      Image = nullptr;
    }
    if (Surface) {
      SDL_FreeSurface(Surface);
      Surface = nullptr;
    }
  }
};

namespace {

struct TWindowVisual {
  Display* Connection = nullptr;
  ::Window Target = 0;
  XVisualInfo Info{};
  int BitsPerPixel = 0;
  bool NoPixels = false;  // a window of input only
};

bool VisualOf(SDL_Window* window, TWindowVisual& out) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  out.Connection = info.info.x11.display;
  out.Target = info.info.x11.window;
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(out.Connection, out.Target, &attributes) || !attributes.visual) return false;
  out.NoPixels = attributes.c_class == InputOnly;
  XVisualInfo wanted{};
  wanted.visualid = XVisualIDFromVisual(attributes.visual);
  int count = 0;
  XVisualInfo* found = XGetVisualInfo(out.Connection, VisualIDMask, &wanted, &count);
  if (!found || count < 1) return false;
  out.Info = found[0];
  XFree(found);
  int formats = 0;
  if (XPixmapFormatValues* list = XListPixmapFormats(out.Connection, &formats)) {
    for (int i = 0; i < formats; ++i) {
      if (list[i].depth == out.Info.depth) out.BitsPerPixel = list[i].bits_per_pixel;
    }
    XFree(list);
  }
  return true;
}

// The 256 levels of an 8-bit channel, each at the nearest level of the
// channel that the mask gives.
bool FillChannel(unsigned long mask, Uint32 (&table)[256]) {
  if (mask == 0 || mask > 0xFFFFFFFFul) return false;
  int shift = 0;
  while (!((mask >> shift) & 1u)) ++shift;
  const std::uint64_t top = mask >> shift;
  if ((top & (top + 1)) != 0) return false;  // not one run of bits
  for (std::uint64_t level = 0; level < 256; ++level) {
    table[level] = static_cast<Uint32>(((level * top + 127) / 255) << shift);
  }
  return true;
}

bool TakeColours(TX11Colours& colours, const TWindowVisual& visual) {
  return colours.Take(visual.Info.red_mask, visual.Info.green_mask, visual.Info.blue_mask);
}

// A graphics context for the window that asks for no exposure events of its
// own: what is drawn comes from our pixels or our fills, never from a copy.
GC QuietContext(const TWindowVisual& visual) {
  XGCValues values{};
  values.graphics_exposures = False;
  return XCreateGC(visual.Connection, visual.Target, GCGraphicsExposures, &values);
}

}  // namespace

bool TX11Colours::Take(unsigned long redMask, unsigned long greenMask, unsigned long blueMask) {
  return FillChannel(redMask, Red_) && FillChannel(greenMask, Green_) && FillChannel(blueMask, Blue_);
}

TX11Picture::TX11Picture(std::unique_ptr<TState> state) : State_(std::move(state)) {}

TX11Picture::~TX11Picture() {
  State_->Release();
  if (State_->Context) XFreeGC(State_->Connection, State_->Context);
}

std::unique_ptr<TX11Picture> TX11Picture::Make(SDL_Window* window) {
  TWindowVisual visual;
  if (!VisualOf(window, visual)) return nullptr;
  const int kind = visual.Info.c_class;
  if ((kind != TrueColor && kind != DirectColor) || visual.BitsPerPixel != 32) return nullptr;
  auto state = std::make_unique<TState>();
  state->Connection = visual.Connection;
  state->Target = visual.Target;
  state->Kind = visual.Info.visual;
  state->Depth = visual.Info.depth;
  std::unique_ptr<TX11Picture> picture(new TX11Picture(std::move(state)));
  if (!TakeColours(picture->Colours_, visual)) return nullptr;
  picture->State_->Context = QuietContext(visual);
  if (!picture->State_->Context) return nullptr;
  return picture;
}

SDL_Surface* TX11Picture::Surface(int width, int height) {
  TState& s = *State_;
  if (s.Surface && s.Surface->w == width && s.Surface->h == height) return s.Surface;
  s.Release();
  // Any 32-bit format serves as a container: fills write the display's own
  // values, and only Xlib reads them.
  s.Surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGB888);
  if (!s.Surface) return nullptr;
  s.Image = XCreateImage(s.Connection, s.Kind, static_cast<unsigned>(s.Depth), ZPixmap, 0,
                         static_cast<char*>(s.Surface->pixels), static_cast<unsigned>(width),
                         static_cast<unsigned>(height), 32, s.Surface->pitch);
  if (!s.Image) {
    s.Release();
    return nullptr;
  }
  s.Image->byte_order = SDL_BYTEORDER == SDL_BIG_ENDIAN ? MSBFirst : LSBFirst;
  return s.Surface;
}

bool TX11Picture::HandOver(const SDL_Rect* rects, int count) {
  const TState& s = *State_;
  if (!s.Image) return false;
  for (int i = 0; i < count; ++i) {
    const SDL_Rect& r = rects[i];
    XPutImage(s.Connection, s.Target, s.Context, s.Image, r.x, r.y, r.x, r.y, static_cast<unsigned>(r.w),
              static_cast<unsigned>(r.h));
  }
  XSync(s.Connection, False);
  return true;
}

struct TX11Fills::TState {
  Display* Connection = nullptr;
  ::Window Target = 0;
  GC Context = nullptr;
  Uint32 Foreground = 0;
  bool HasForeground = false;
};

TX11Fills::TX11Fills(std::unique_ptr<TState> state) : State_(std::move(state)) {}

TX11Fills::~TX11Fills() {
  if (State_->Context) XFreeGC(State_->Connection, State_->Context);
}

std::unique_ptr<TX11Fills> TX11Fills::Make(SDL_Window* window) {
  TWindowVisual visual;
  if (!VisualOf(window, visual) || visual.NoPixels) return nullptr;
  const int kind = visual.Info.c_class;
  if (kind != TrueColor && kind != DirectColor) return nullptr;
  auto state = std::make_unique<TState>();
  state->Connection = visual.Connection;
  state->Target = visual.Target;
  std::unique_ptr<TX11Fills> fills(new TX11Fills(std::move(state)));
  if (!TakeColours(fills->Colours_, visual)) return nullptr;
  fills->State_->Context = QuietContext(visual);
  if (!fills->State_->Context) return nullptr;
  return fills;
}

void TX11Fills::Fill(const SDL_Rect& area, Uint32 pixel) {
  TState& s = *State_;
  // Runs of one colour come together (a row of stars, the background), so
  // the colour is set only when it changes.
  if (!s.HasForeground || s.Foreground != pixel) {
    XSetForeground(s.Connection, s.Context, pixel);
    s.Foreground = pixel;
    s.HasForeground = true;
  }
  XFillRectangle(s.Connection, s.Target, s.Context, area.x, area.y, static_cast<unsigned>(area.w),
                 static_cast<unsigned>(area.h));
}

void TX11Fills::HandOver() { XSync(State_->Connection, False); }

std::string X11ColourDescription(SDL_Window* window) {
  TWindowVisual visual;
  if (!VisualOf(window, visual)) return {};
  const int depth = visual.Info.depth;
  char text[96];
  switch (visual.Info.c_class) {
    case PseudoColor:
    case StaticColor:
      std::snprintf(text, sizeof text, "%d-bit colour through a palette", depth);
      break;
    case GrayScale:
    case StaticGray:
      std::snprintf(text, sizeof text, "%d-bit grey", depth);
      break;
    default:
      if (visual.BitsPerPixel == depth) {
        std::snprintf(text, sizeof text, "%d-bit colour", depth);
      } else {
        std::snprintf(text, sizeof text, "%d-bit colour in %d-bit pixels", depth, visual.BitsPerPixel);
      }
      break;
  }
  return text;
}

std::string X11WhyNotDrawable(SDL_Window* window) {
  TWindowVisual visual;
  if (!VisualOf(window, visual)) return {};
  if (visual.NoPixels) return "cannot draw on the window given: it takes input only and shows nothing (InputOnly)";
  const int kind = visual.Info.c_class;
  if (kind == TrueColor || kind == DirectColor) return {};
  return "cannot show the picture on the display: it has " + X11ColourDescription(window) +
         ", which the window cannot be drawn in";
}

}  // namespace selvane::platform::sdl
