// The PNG encoder of selvane-render: the picture as palette indices or RGB
// bytes, compressed by zlib, in the chunks a PNG file is made of.
#include "tools/png_encoder.h"

#include <array>
#include <cstring>
#include <new>

#include <zlib.h>

namespace selvane {

namespace {

constexpr int Width = ClientWidth, Height = ClientHeight;
constexpr std::size_t MaxPaletteColours = 256;

// The PNG colour types used here.
constexpr std::uint8_t ColourRgb = 2, ColourIndexed = 3;

void Put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(value >> 24), static_cast<std::uint8_t>(value >> 16),
                                 static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)};
  out.insert(out.end(), bytes, bytes + 4);
}

// Closes the chunk whose length field starts at `start`: its length, then the
// CRC of its type and data.
void EndChunk(std::vector<std::uint8_t>& out, std::size_t start) {
  const std::size_t length = out.size() - start - 8;
  for (int k = 0; k < 4; ++k) out[start + k] = static_cast<std::uint8_t>(length >> (24 - 8 * k));
  Put32(out, static_cast<std::uint32_t>(crc32(0, out.data() + start + 4, static_cast<uInt>(length + 4))));
}

// Starts a chunk of the given type; returns where it starts, for EndChunk.
std::size_t BeginChunk(std::vector<std::uint8_t>& out, const char (&type)[5]) {
  const std::size_t start = out.size();
  Put32(out, 0);
  out.insert(out.end(), type, type + 4);
  return start;
}

}  // namespace

// One zlib stream, made once and reset for each picture.
struct TPngEncoder::TDeflate {
  z_stream Stream{};
  bool Ready = false;

  // Indices come in long runs of one value, which run-length matching finds
  // at a fraction of the cost of a full search; RGB bytes repeat at a
  // distance of three, which it cannot see.
  explicit TDeflate(bool indexed) {
    Ready = deflateInit2(&Stream, indexed ? 1 : 2, Z_DEFLATED, 15, 8, indexed ? Z_RLE : Z_DEFAULT_STRATEGY) == Z_OK;
  }
  ~TDeflate() {
    if (Ready) deflateEnd(&Stream);
  }
};

TPngEncoder::TPngEncoder() = default;
TPngEncoder::~TPngEncoder() = default;

bool TPngEncoder::Index(TClientPixels pixels) {
  // Open addressing over twice the palette's room, so a probe ends soon; a
  // frame's colours come in runs, so most pixels take the last one's index.
  constexpr std::size_t Slots = 2 * MaxPaletteColours;
  std::array<std::uint32_t, Slots> keys;
  std::array<std::int16_t, Slots> indices;
  indices.fill(-1);
  Palette_.clear();
  Lines_.resize(static_cast<std::size_t>(Height) * (Width + 1));
  std::uint8_t* out = Lines_.data();
  const TColor* in = pixels.data();
  std::uint32_t last = 0;
  std::uint8_t lastIndex = 0;
  bool any = false;
  for (int y = 0; y < Height; ++y) {
    *out++ = 0;  // filter: none
    for (int x = 0; x < Width; ++x) {
      const auto colour = static_cast<std::uint32_t>(*in++);
      if (colour != last || !any) {
        std::size_t slot = (colour * 2654435761u) >> 23;  // 9 bits: Slots
        while (indices[slot] >= 0 && keys[slot] != colour) slot = (slot + 1) % Slots;
        if (indices[slot] < 0) {
          if (Palette_.size() == 3 * MaxPaletteColours) return false;
          keys[slot] = colour;
          indices[slot] = static_cast<std::int16_t>(Palette_.size() / 3);
          const TColor c = static_cast<TColor>(colour);
          Palette_.insert(Palette_.end(), {static_cast<std::uint8_t>(RedOf(c)), static_cast<std::uint8_t>(GreenOf(c)),
                                          static_cast<std::uint8_t>(BlueOf(c))});
        }
        last = colour;
        lastIndex = static_cast<std::uint8_t>(indices[slot]);
        any = true;
      }
      *out++ = lastIndex;
    }
  }
  return true;
}

std::uint8_t* PutRgb(std::span<const TColor> colours, std::uint8_t* out) {
  for (const TColor c : colours) {
    *out++ = static_cast<std::uint8_t>(RedOf(c));
    *out++ = static_cast<std::uint8_t>(GreenOf(c));
    *out++ = static_cast<std::uint8_t>(BlueOf(c));
  }
  return out;
}

void TPngEncoder::Rgb(TClientPixels pixels) {
  Lines_.resize(static_cast<std::size_t>(Height) * (3 * Width + 1));
  std::uint8_t* out = Lines_.data();
  for (int y = 0; y < Height; ++y) {
    *out++ = 0;  // filter: none
    out = PutRgb(pixels.subspan(static_cast<std::size_t>(y) * Width, Width), out);
  }
}

bool TPngEncoder::Compress(bool indexed) {
  std::unique_ptr<TDeflate>& deflater = indexed ? Indexed_ : Direct_;
  if (!deflater) deflater = std::make_unique<TDeflate>(indexed);
  if (!deflater->Ready) return false;
  z_stream& stream = deflater->Stream;
  if (deflateReset(&stream) != Z_OK) return false;

  static constexpr std::uint8_t Signature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
  Png_.assign(Signature, Signature + 8);
  std::size_t chunk = BeginChunk(Png_, "IHDR");
  Put32(Png_, Width);
  Put32(Png_, Height);
  // 8 bits a sample; compression, filter method and interlace all 0.
  Png_.insert(Png_.end(), {8, indexed ? ColourIndexed : ColourRgb, 0, 0, 0});
  EndChunk(Png_, chunk);
  if (indexed) {
    chunk = BeginChunk(Png_, "PLTE");
    Png_.insert(Png_.end(), Palette_.begin(), Palette_.end());
    EndChunk(Png_, chunk);
  }
  chunk = BeginChunk(Png_, "IDAT");
  const std::size_t at = Png_.size();
  const uLong bound = deflateBound(&stream, static_cast<uLong>(Lines_.size()));
  Png_.resize(at + bound);
  stream.next_in = Lines_.data();
  stream.avail_in = static_cast<uInt>(Lines_.size());
  stream.next_out = Png_.data() + at;
  stream.avail_out = static_cast<uInt>(bound);
  if (deflate(&stream, Z_FINISH) != Z_STREAM_END) return false;
  Png_.resize(at + stream.total_out);
  EndChunk(Png_, chunk);
  chunk = BeginChunk(Png_, "IEND");
  EndChunk(Png_, chunk);
  return true;
}

bool TPngEncoder::Encode(TClientPixels pixels) {
  try {
    const bool indexed = Index(pixels);
    if (!indexed) Rgb(pixels);
    return Compress(indexed);
  } catch (const std::bad_alloc&) {
    return false;
  }
}

}  // namespace selvane
