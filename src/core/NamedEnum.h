#pragma once
// An enum declared from its list, once. A list is an X-macro of entries X(name) or X(name, value),
// the value being whatever the list's owner keeps beside each name (a console line, a text):
//
//   #define DONT_CRASH_START_UP_STEPS(X) X(EngineCreated) X(ContentResolved) ...
//   DONT_CRASH_NAMED_ENUM(StartUpStep, DONT_CRASH_START_UP_STEPS)
//
// declares from it:
//   - the enum, its entries in list order;
//   - Every<Enum>, an array of every entry, for code and tests that walk them all;
//   - NameOf(value), the entry's name as declared ("EngineCreated"), for reports and test messages.
// DONT_CRASH_NAMED_ENUM_AFTER(Enum, FIRST, LIST) puts the entries of FIRST before the list's (the
// decoders' None, src/assets/DecodeError.h); they have names but are not in Every<Enum>.
// DONT_CRASH_ENUM_VALUE expands an entry to its value, for the owner's own table of them.

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>

#define DONT_CRASH_ENUM_ENTRY(name, ...) name,
#define DONT_CRASH_ENUM_NAME(name, ...) #name,
#define DONT_CRASH_ENUM_VALUE(name, value) value,
#define DONT_CRASH_ENUM_NO_ENTRIES(X)

#define DONT_CRASH_NAMED_ENUM_AFTER(Enum, FIRST, LIST)                                             \
    enum class Enum : std::uint8_t { FIRST(DONT_CRASH_ENUM_ENTRY) LIST(DONT_CRASH_ENUM_ENTRY) };   \
    inline constexpr auto Every##Enum = [] {                                                       \
        using enum Enum;                                                                           \
        return std::array{LIST(DONT_CRASH_ENUM_ENTRY)};                                            \
    }();                                                                                           \
    constexpr std::string_view NameOf(Enum value) {                                                \
        constexpr std::string_view Names[] = {FIRST(DONT_CRASH_ENUM_NAME)                          \
                                                  LIST(DONT_CRASH_ENUM_NAME)};                     \
        const auto index = static_cast<std::size_t>(value);                                        \
        return index < std::size(Names) ? Names[index] : "?";                                      \
    }

#define DONT_CRASH_NAMED_ENUM(Enum, LIST)                                                          \
    DONT_CRASH_NAMED_ENUM_AFTER(Enum, DONT_CRASH_ENUM_NO_ENTRIES, LIST)
