// The PNG pictures of selvane-render: the client area, encoded the same way
// on every system so that the files are the same bytes everywhere.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "scene/color.h"
#include "tools/pixel_canvas.h"

namespace selvane {

using TClientPixels = std::span<const TColor, ClientWidth * ClientHeight>;

// The colours as 8-bit red, green and blue bytes, one after the other: a row
// of an RGB picture, a frame of the video. Returns the end of what it wrote.
std::uint8_t* PutRgb(std::span<const TColor> colours, std::uint8_t* out);

// A frame of the animation holds a few hundred colours at most: the arm
// shades, the core, black and the stars blended over them. Such a picture is
// written with a palette, one byte a pixel, and compressed in runs of equal
// bytes, which is what the frame is made of: a third of the bytes to
// compress, and files less than half the size of 8-bit RGB. A picture with
// more than 256 colours is written as 8-bit RGB. Either way the picture
// decodes to the same pixels.
//
// zlib does the compressing; the same version on every system gives the same
// bytes, and the chunks around them are plain.
class TPngEncoder {
 public:
  TPngEncoder();
  ~TPngEncoder();
  TPngEncoder(const TPngEncoder&) = delete;
  TPngEncoder& operator=(const TPngEncoder&) = delete;

  // False only when memory ran out.
  bool Encode(TClientPixels pixels);
  bool Encode(const TPixelCanvas& canvas) { return Encode(TClientPixels(canvas.Data())); }
  std::span<const std::uint8_t> Bytes() const { return Png_; }

 private:
  struct TDeflate;
  bool Index(TClientPixels pixels);
  void Rgb(TClientPixels pixels);
  bool Compress(bool indexed);

  // Scan lines as the image data holds them: each row's filter byte (0, none),
  // then its palette indices or its RGB bytes. All kept from frame to frame.
  std::vector<std::uint8_t> Lines_;
  std::vector<std::uint8_t> Palette_;  // RGB, in the order the colours first appear
  std::vector<std::uint8_t> Png_;
  std::unique_ptr<TDeflate> Indexed_, Direct_;
};

}  // namespace selvane
