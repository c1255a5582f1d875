#pragma once
// How a decoder declares why it refused a file. Each decoder header lists its errors once, as
// X(name, line) pairs naming the console line its loader prints (src/core/Console.h), and hands
// the list to DONT_CRASH_DECODE_ERRORS, which declares from it:
//   - the enum, None first and then every error in list order;
//   - Every<Enum>, an array of every error but None, for tests that walk them all;
//   - LineOf(error), the line for an error, the one mapping from errors to lines;
//   - NameOf(error), the error's name as declared ("None" for None), for test messages.
//
//   #define DONT_CRASH_MD2_ERRORS(X) X(NotValid, Md2NotValid) X(TooLarge, Md2TooLarge) ...
//   DONT_CRASH_DECODE_ERRORS(Md2Error, DONT_CRASH_MD2_ERRORS) // Md2Error, EveryMd2Error, ...
//
// A loader prints Print(LineOf(file.error), {fullPath}); the line's other arguments, if it shows
// any, are the loader's to give.

#include "core/Console.h"

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>

#define DONT_CRASH_DECODE_ERROR_NAME(name, line) name,
#define DONT_CRASH_DECODE_ERROR_LINE(name, line) ConsoleLine::line,
#define DONT_CRASH_DECODE_ERROR_TEXT(name, line) #name,

#define DONT_CRASH_DECODE_ERRORS(Enum, LIST)                                                       \
    enum class Enum : std::uint8_t { None, LIST(DONT_CRASH_DECODE_ERROR_NAME) };                   \
    inline constexpr auto Every##Enum = [] {                                                       \
        using enum Enum;                                                                           \
        return std::array{LIST(DONT_CRASH_DECODE_ERROR_NAME)};                                     \
    }();                                                                                           \
    constexpr ConsoleLine LineOf(Enum error) {                                                     \
        constexpr ConsoleLine Lines[] = {LIST(DONT_CRASH_DECODE_ERROR_LINE)};                      \
        assert(error != Enum::None && "None is not an error and has no line");                     \
        const std::size_t index = static_cast<std::size_t>(error) - 1;                             \
        return index < std::size(Lines) ? Lines[index] : Lines[0];                                 \
    }                                                                                              \
    constexpr std::string_view NameOf(Enum error) {                                                \
        constexpr std::string_view Names[] = {"None", LIST(DONT_CRASH_DECODE_ERROR_TEXT)};         \
        const auto index = static_cast<std::size_t>(error);                                        \
        return index < std::size(Names) ? Names[index] : "?";                                      \
    }
