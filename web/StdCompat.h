#pragma once
// Force-included into every C++ file of the browser build (cmake/WebPlatform.cmake): C++20 library
// pieces that Debian's Emscripten 3.1.6 libc++ lacks, under their standard names, so that the
// engine's sources stay the same on every platform. Each one steps aside once the library has it.

#include <bit>

#if !defined(__cpp_lib_bit_cast)
namespace std {
// The compiler's builtin is what later libc++ versions implement std::bit_cast with.
template <class To, class From>
requires(sizeof(To) == sizeof(From) && is_trivially_copyable_v<To> &&
         is_trivially_copyable_v<From>) constexpr To bit_cast(const From& from) noexcept {
    return __builtin_bit_cast(To, from);
}
} // namespace std
#endif
