// The PNG encoder: pictures that decode to the canvas pixel for pixel, with a
// palette where the colours fit one and as RGB where they do not, and the
// same bytes on every system.
#include "tools/png_encoder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "present/animation.h"
#include "tests/support/png_intact.h"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#include <stb_image.h>

namespace selvane {
namespace {

// A canvas with every channel value in use, and flat areas besides: far more
// colours than a palette holds.
void ManyColours(TPixelCanvas& canvas) {
  for (int y = 0; y < ClientHeight; y += 3)
    for (int x = 0; x < ClientWidth; x += 50) {
      canvas.SetBrushColor(RGB(x + y, 255 - y % 256, (x * y) % 256));
      canvas.FillRect({x, y, x + 50 - y % 7, y + 2});
    }
  canvas.SetBrushColor(RGB(255, 255, 255));
  canvas.FillRect({100, 100, 300, 120});
}

// count colours, one a cell of a 20 x 20 grid of squares (the first black, as
// the background), so a palette of exactly 256 and one past it can be tried.
void Squares(TPixelCanvas& canvas, int count) {
  for (int k = 1; k < count; ++k) {
    canvas.SetBrushColor(RGB(k, 255 - k, (k * 37) % 256));
    const int x = (k % 20) * 20, y = (k / 20) * 20;
    canvas.FillRect({x, y, x + 20, y + 20});
  }
}

// A frame of the animation, as the renderer paints it.
void Frame(TPixelCanvas& canvas, std::uint32_t offset) {
  auto animation = ShownAnimation(0);
  FrameTick(*animation, canvas, offset);
}

// The canvases are large: on the heap, one at a time.
std::unique_ptr<TPixelCanvas> Painted(const std::function<void(TPixelCanvas&)>& paint) {
  auto canvas = std::make_unique<TPixelCanvas>();
  paint(*canvas);
  return canvas;
}

// The PNG colour type: 3 with a palette, 2 for RGB.
int ColourType(std::span<const std::uint8_t> png) { return png.size() > 25 ? png[25] : -1; }

TEST(PngEncoder, DecodesToTheCanvasPixelForPixel) {
  struct Case {
    const char* Name;
    std::function<void(TPixelCanvas&)> Paint;
    int Type;
  };
  const Case cases[] = {
      {"a frame of the animation", [](TPixelCanvas& c) { Frame(c, 2500); }, 3},
      {"black", [](TPixelCanvas&) {}, 3},
      {"256 colours", [](TPixelCanvas& c) { Squares(c, 256); }, 3},
      {"257 colours", [](TPixelCanvas& c) { Squares(c, 257); }, 2},
      {"many colours", ManyColours, 2},
  };
  TPngEncoder encoder;  // one for all, as a render keeps one
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const auto canvas = Painted(c.Paint);
    ASSERT_TRUE(encoder.Encode(*canvas));
    const auto bytes = encoder.Bytes();
    EXPECT_EQ(ColourType(bytes), c.Type);
    EXPECT_TRUE(IntactPng(bytes));
    int width = 0, height = 0, channels = 0;
    unsigned char* pixels =
        stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height, &channels, 3);
    ASSERT_NE(pixels, nullptr) << stbi_failure_reason();
    EXPECT_EQ(width, ClientWidth);
    EXPECT_EQ(height, ClientHeight);
    int wrong = 0;
    for (int y = 0; y < ClientHeight; ++y)
      for (int x = 0; x < ClientWidth; ++x) {
        const unsigned char* p = pixels + (y * ClientWidth + x) * 3;
        wrong += RGB(p[0], p[1], p[2]) != canvas->Pixel(x, y);
      }
    stbi_image_free(pixels);
    EXPECT_EQ(wrong, 0);

    // Encoding again from the kept buffers gives the same bytes.
    const std::vector<std::uint8_t> first(bytes.begin(), bytes.end());
    ASSERT_TRUE(encoder.Encode(*canvas));
    EXPECT_TRUE(std::equal(first.begin(), first.end(), encoder.Bytes().begin(), encoder.Bytes().end()));
  }
}

// The checks a decoder may skip are all there to be made: a picture with one
// byte changed fails them, in a chunk's CRC, and in the image data or the
// Adler-32 that ends it even with the chunk's CRC made anew.
TEST(PngEncoder, AChangedByteFailsThePicturesOwnChecks) {
  TPngEncoder encoder;
  ASSERT_TRUE(encoder.Encode(*Painted([](TPixelCanvas& c) { Frame(c, 2500); })));
  const std::vector<std::uint8_t> whole(encoder.Bytes().begin(), encoder.Bytes().end());
  ASSERT_TRUE(IntactPng(whole));
  // The last chunk before IEND (12 bytes) is the image data's.
  std::size_t idat = 8, next = 8;
  while (next < whole.size() - 12) {
    idat = next;
    next += 12 + (std::size_t{whole[next]} << 24 | std::size_t{whole[next + 1]} << 16 |
                  std::size_t{whole[next + 2]} << 8 | whole[next + 3]);
  }
  ASSERT_EQ(std::string(whole.begin() + idat + 4, whole.begin() + idat + 8), "IDAT");
  const std::size_t crc = whole.size() - 16, adler = crc - 4;
  struct Case {
    const char* Name;
    std::size_t At;
    bool NewCrc;
  };
  for (const Case c : {Case{"the IHDR chunk's CRC", 29, false}, Case{"the IDAT chunk's CRC", crc + 1, false},
                       Case{"the image data", (idat + adler) / 2, true}, Case{"the Adler-32", adler + 2, true}}) {
    std::vector<std::uint8_t> damaged = whole;
    damaged[c.At] ^= 0x10;
    if (c.NewCrc) {
      const auto sum = static_cast<std::uint32_t>(crc32(0, damaged.data() + idat + 4, static_cast<uInt>(crc - idat - 4)));
      for (int k = 0; k < 4; ++k) damaged[crc + k] = static_cast<std::uint8_t>(sum >> (24 - 8 * k));
    }
    EXPECT_FALSE(IntactPng(damaged)) << c.Name;
  }
}

// The encoder, its settings and therefore every picture are the same on every
// system: these digests hold natively, under qemu and under Wine.
TEST(PngEncoder, BytesAreTheSameEverywhere) {
  struct Case {
    const char* Name;
    std::function<void(TPixelCanvas&)> Paint;
    std::size_t Size;
    std::uint64_t Digest;
  };
  const Case cases[] = {
      {"a frame, with a palette", [](TPixelCanvas& c) { Frame(c, 2500); }, 6072u, 13865402797574513154u},
      {"many colours, as RGB", ManyColours, 12959u, 15925645417653313014u},
  };
  for (const Case& c : cases) {
    TPngEncoder encoder;
    ASSERT_TRUE(encoder.Encode(*Painted(c.Paint)));
    std::uint64_t digest = 14695981039346656037ull;  // FNV-1a
    for (const std::uint8_t b : encoder.Bytes()) digest = (digest ^ b) * 1099511628211ull;
    EXPECT_EQ(encoder.Bytes().size(), c.Size) << c.Name;
    EXPECT_EQ(digest, c.Digest) << c.Name;
  }
}

}  // namespace
}  // namespace selvane
