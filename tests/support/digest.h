// A 64-bit FNV-1a digest of bytes, the same on every machine: frames and
// levels are reduced to one number that a test can keep and compare.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace selvane {

class TDigest {
 public:
  void Add(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t k = 0; k < size; ++k) Value = (Value ^ bytes[k]) * 0x100000001B3u;
  }
  // Integers go in as little-endian bytes, whatever the machine's order.
  void AddInt(std::int64_t value) {
    unsigned char bytes[8];
    for (int k = 0; k < 8; ++k) bytes[k] = static_cast<unsigned char>(static_cast<std::uint64_t>(value) >> (8 * k));
    Add(bytes, sizeof bytes);
  }
  // A whole grid of colours, a cell at a time.
  void AddCells(const std::int32_t* cells, std::size_t count) {
    for (std::size_t k = 0; k < count; ++k)
      Value = (Value ^ static_cast<std::uint32_t>(cells[k])) * 0x100000001B3u;
  }
  void AddDouble(double value) {
    std::int64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    AddInt(bits);
  }

  std::uint64_t Value = 0xCBF29CE484222325u;
};

}  // namespace selvane
