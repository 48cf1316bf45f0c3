// The small value types every part of the toolkit shares: the object every
// event names as its sender, the named colours, modifier keys and the
// enumerations a form description is written in.
#pragma once

#include <cstdint>

// TColor (0x00BBGGRR, red in the lowest byte) and TRect (client pixels, Right
// and Bottom exclusive): the one paint vocabulary.
#include "paint/paint.h"

namespace selvane::platform {

// Every component that raises events derives from this, so a handler can be
// told who sent the event.
class TObject {
 public:
  virtual ~TObject() = default;
};

inline constexpr TColor clBlack = 0x00000000;
inline constexpr TColor clWhite = 0x00FFFFFF;
// Colours with the top bit set name one of the desktop's own colours by its
// index instead of giving the colour itself; 8 is the colour of window text.
inline constexpr TColor clWindowText = static_cast<TColor>(0x80000008u);

// The modifier keys held with a key event.
struct TShiftState {
  bool Shift = false;
  bool Alt = false;
  bool Ctrl = false;
  friend bool operator==(const TShiftState&, const TShiftState&) = default;
};

// What a form does once its close event has run: caNone keeps it open,
// caHide takes it off the screen (for the main form: ends the application).
enum class TCloseAction { caNone, caHide };
using enum TCloseAction;

// A fixed dialog frame: title bar with a close box, no minimise or maximise
// box, not resizable. bsSizeable is an ordinary resizable frame.
enum class TFormBorderStyle { bsSizeable, bsDialog };
using enum TFormBorderStyle;

// poDesigned keeps the stored Left and Top; poScreenCenter centres the
// window on the screen when it is first shown.
enum class TPosition { poDesigned, poScreenCenter };
using enum TPosition;

// Character set of a font, by its system number.
using TFontCharset = std::uint8_t;
inline constexpr TFontCharset DEFAULT_CHARSET = 1;
inline constexpr TFontCharset SHIFTJIS_CHARSET = 128;

// Bold, italic, underline, strike-out, as bits; 0 is the plain style.
using TFontStyles = std::uint8_t;

}  // namespace selvane::platform
