// The bits of one value read as another type of the same size, for the
// doubles whose fields the scene takes apart and puts together. The standard
// library's bit_cast where it has one; otherwise the compiler's builtin that
// it is made of (the libc++ of Debian's emscripten has no std::bit_cast).
#pragma once

#include <type_traits>
#if __has_include(<bit>)
#include <bit>
#endif

namespace selvane {

template <class To, class From>
  requires(sizeof(To) == sizeof(From) && std::is_trivially_copyable_v<To> && std::is_trivially_copyable_v<From>)
constexpr To BitCast(const From& from) noexcept {
#if defined(__cpp_lib_bit_cast)
  return std::bit_cast<To>(from);
#else
  return __builtin_bit_cast(To, from);
#endif
}

}  // namespace selvane
