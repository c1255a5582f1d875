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
#include "core/NamedEnum.h"

#include <cassert>
#include <cstddef>
#include <iterator>

#define DONT_CRASH_DECODE_ERROR_NONE(X) X(None)

// The enum, Every<Enum> and NameOf come from core/NamedEnum.h, with None before the list.
#define DONT_CRASH_DECODE_ERRORS(Enum, LIST)                                                       \
    DONT_CRASH_NAMED_ENUM_AFTER(Enum, DONT_CRASH_DECODE_ERROR_NONE, LIST)                          \
    constexpr ConsoleLine LineOf(Enum error) {                                                     \
        using enum ConsoleLine;                                                                    \
        constexpr ConsoleLine Lines[] = {LIST(DONT_CRASH_ENUM_VALUE)};                             \
        assert(error != Enum::None && "None is not an error and has no line");                     \
        const std::size_t index = static_cast<std::size_t>(error) - 1;                             \
        return index < std::size(Lines) ? Lines[index] : Lines[0];                                 \
    }
