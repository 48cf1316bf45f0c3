// Whether a PNG file passes its own checks, which the decoder of the tests
// (stb_image) skips: the signature, each chunk's CRC-32, one IHDR first and
// IEND last with nothing after it, and the zlib stream of the IDAT chunks,
// inflated by zlib to its end (which checks its Adler-32) with nothing
// after it, to exactly the bytes the header's rows take.
#pragma once

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace selvane {

inline ::testing::AssertionResult IntactPng(std::span<const std::uint8_t> png) {
  static constexpr std::uint8_t Signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  const auto big = [&](std::size_t at) {
    return static_cast<std::uint32_t>(png[at]) << 24 | static_cast<std::uint32_t>(png[at + 1]) << 16 |
           static_cast<std::uint32_t>(png[at + 2]) << 8 | png[at + 3];
  };
  if (png.size() < 8 || !std::equal(png.begin(), png.begin() + 8, Signature))
    return ::testing::AssertionFailure() << "no PNG signature";
  std::vector<std::uint8_t> data;
  std::uint32_t width = 0, height = 0, bytesPerPixel = 0;
  std::size_t at = 8;
  bool ended = false;
  for (int index = 0; !ended; ++index) {
    if (png.size() - at < 12) return ::testing::AssertionFailure() << "cut short in chunk " << index;
    const std::uint32_t length = big(at);
    if (png.size() - at - 12 < length) return ::testing::AssertionFailure() << "chunk " << index << " cut short";
    const std::string type(png.begin() + at + 4, png.begin() + at + 8);
    const auto body = png.subspan(at + 8, length);
    const std::uint32_t stored = big(at + 8 + length);
    const auto computed = static_cast<std::uint32_t>(crc32(0, png.data() + at + 4, length + 4));
    if (stored != computed) {
      return ::testing::AssertionFailure() << "chunk " << index << " (" << type << ") has CRC " << std::hex << stored
                                           << ", its bytes make " << computed;
    }
    if ((index == 0) != (type == "IHDR")) return ::testing::AssertionFailure() << type << " as chunk " << index;
    if (type == "IHDR") {
      if (length != 13) return ::testing::AssertionFailure() << "IHDR of " << length << " bytes";
      width = big(at + 8), height = big(at + 12);
      const int depth = body[8], colour = body[9];
      if (depth != 8 || (colour != 2 && colour != 3) || body[12] != 0)
        return ::testing::AssertionFailure() << "depth " << depth << ", colour type " << colour << ", interlace "
                                             << int(body[12]) << ": not what the encoder writes";
      bytesPerPixel = colour == 2 ? 3 : 1;
    }
    if (type == "IDAT") data.insert(data.end(), body.begin(), body.end());
    ended = type == "IEND";
    at += 12 + length;
  }
  if (at != png.size()) return ::testing::AssertionFailure() << png.size() - at << " bytes after IEND";

  // Inflated whole: zlib reports a stream whose Adler-32 does not match its
  // data as a data error.
  std::vector<std::uint8_t> rows(static_cast<std::size_t>(height) * (1 + width * bytesPerPixel) + 1);
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) return ::testing::AssertionFailure() << "zlib cannot start";
  stream.next_in = data.data();
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = rows.data();
  stream.avail_out = static_cast<uInt>(rows.size());
  const int status = inflate(&stream, Z_FINISH);
  const std::string message = stream.msg ? stream.msg : "";
  const std::size_t made = rows.size() - stream.avail_out, left = stream.avail_in;
  inflateEnd(&stream);
  if (status != Z_STREAM_END)
    return ::testing::AssertionFailure() << "the image data does not inflate to its end: zlib says " << status << " "
                                         << message;
  if (left != 0) return ::testing::AssertionFailure() << left << " bytes after the zlib stream";
  if (made != rows.size() - 1)
    return ::testing::AssertionFailure() << "the image data inflates to " << made << " bytes, the rows take "
                                         << rows.size() - 1;
  return ::testing::AssertionSuccess();
}

}  // namespace selvane
