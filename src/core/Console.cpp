/*
 * Expands the single list of console lines into two parallel tables, texts and names, both indexed
 * by the enumerator's value. Print has FormatLine fill in the text first, then gives the result
 * either to the installed sink or to stdout, never to both. The sink pointer is shared by the
 * whole process.
 */
#include "core/Console.h"

#include <cassert>
#include <cstdio>

namespace {

constexpr std::string_view Texts[] = {
#define DONT_CRASH_CONSOLE_LINE_TEXT(name, text) text,
    DONT_CRASH_CONSOLE_LINES(DONT_CRASH_CONSOLE_LINE_TEXT)
#undef DONT_CRASH_CONSOLE_LINE_TEXT
};

constexpr std::string_view Names[] = {
#define DONT_CRASH_CONSOLE_LINE_STRING(name, text) #name,
    DONT_CRASH_CONSOLE_LINES(DONT_CRASH_CONSOLE_LINE_STRING)
#undef DONT_CRASH_CONSOLE_LINE_STRING
};

// The lookups below index without a bounds check, so both tables need one entry per enumerator.
static_assert(std::size(Texts) == ConsoleLineCount && std::size(Names) == ConsoleLineCount);

// Not owned: the installer must keep the sink alive until it is replaced.
ConsoleSink* installed = nullptr;

} // namespace

std::string_view ConsoleText(ConsoleLine line) {
    return Texts[static_cast<std::size_t>(line)];
}

std::string_view ConsoleName(ConsoleLine line) {
    return Names[static_cast<std::size_t>(line)];
}

std::string FormatLine(ConsoleLine line, std::span<const std::string_view> arguments) {
    const std::string_view text = ConsoleText(line);
    std::string out;
    std::size_t next = 0;
    std::size_t from = 0;
    for (std::size_t mark = text.find("{}"); mark != std::string_view::npos;
         mark = text.find("{}", from)) {
        // A line is never printed with fewer arguments than its text shows.
        assert(next < arguments.size());
        // In "file {} not found?" the mark is at 5: "file " is copied and the search resumes at 7,
        // never inside an argument.
        out += text.substr(from, mark - from);
        out += arguments[next++];
        from = mark + 2;
    }
    out += text.substr(from);
    return out;
}

void Print(ConsoleLine line, std::initializer_list<std::string_view> arguments) {
    Print(line, std::span<const std::string_view>(arguments.begin(), arguments.size()));
}

void Print(ConsoleLine line, std::span<const std::string_view> arguments) {
    const std::string text = FormatLine(line, arguments);
    if (installed != nullptr) {
        installed->Write(line, arguments, text);
        return;
    }
    // Through stdio's own buffer, so the bytes and their order are those of a printf.
    std::fwrite(text.data(), 1, text.size(), stdout);
}

ConsoleSink* SetConsoleSink(ConsoleSink* sink) {
    ConsoleSink* const previous = installed;
    installed = sink;
    return previous;
}
