#pragma once
// Test support: while a RecordedConsole lives, every console line the program prints is recorded
// here instead of going to standard output, so that tests assert which lines were printed, in
// order, and with which arguments; `text` holds the bytes standard output would have had.

#include "core/Console.h"

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

struct PrintedLine {
    ConsoleLine line;
    std::vector<std::string> arguments;

    bool operator==(const PrintedLine&) const = default;
};

inline void PrintTo(const PrintedLine& printed, std::ostream* out) {
    *out << ConsoleName(printed.line) << "(";
    for (std::size_t i = 0; i < printed.arguments.size(); ++i) {
        *out << (i == 0 ? "\"" : ", \"") << printed.arguments[i] << "\"";
    }
    *out << ")";
}

inline void PrintTo(ConsoleLine line, std::ostream* out) {
    *out << ConsoleName(line);
}

class RecordedConsole : public ConsoleSink {
public:
    RecordedConsole() : previous(SetConsoleSink(this)) {}
    ~RecordedConsole() { SetConsoleSink(previous); }
    RecordedConsole(const RecordedConsole&) = delete;
    RecordedConsole& operator=(const RecordedConsole&) = delete;

    void Write(ConsoleLine line, std::span<const std::string_view> arguments,
               std::string_view bytes) override {
        printed.push_back({line, {arguments.begin(), arguments.end()}});
        text += bytes;
    }

    // The lines alone, without their arguments.
    std::vector<ConsoleLine> Lines() const {
        std::vector<ConsoleLine> lines;
        for (const PrintedLine& p : printed) {
            lines.push_back(p.line);
        }
        return lines;
    }

    void Clear() {
        printed.clear();
        text.clear();
    }

    std::vector<PrintedLine> printed;
    std::string text; // every line's bytes, as standard output would have had them

private:
    ConsoleSink* previous;
};
