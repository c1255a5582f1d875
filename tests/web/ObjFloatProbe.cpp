// Prints what ObjFloat::Extract makes of each input, one result line per input line, so that
// the Linux program and the browser build can be compared answer for answer
// (scripts/test-web.sh). On Linux the unit tests prove ObjFloat::Extract bit-identical to
// stream extraction; the browser's standard library has another stream, and no floating-point
// from_chars, so there the proof is agreement with the Linux answers.
// Input: a file of hex-encoded byte strings, one per line (inputs may hold any white space).
// Output: "ok <float bits as hex> <characters consumed>" or "fail", one line each.

#include "assets/ObjFloat.h"

#include <bit>
#include <cstdint>
#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <hex-encoded inputs>\n", argv[0]);
        return 2;
    }
    std::FILE* inputs = std::fopen(argv[1], "rb");
    if (inputs == nullptr) {
        std::fprintf(stderr, "cannot open %s\n", argv[1]);
        return 2;
    }
    std::string hex;
    std::string text;
    for (int c = std::fgetc(inputs); c != EOF; c = std::fgetc(inputs)) {
        if (c != '\n') {
            hex += static_cast<char>(c);
            continue;
        }
        text.clear();
        for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
            text += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
        }
        hex.clear();
        const char* cursor = text.data();
        float value = 0.0f;
        if (ObjFloat::Extract(cursor, text.data() + text.size(), value)) {
            std::printf("ok %08x %zu\n", static_cast<unsigned>(std::bit_cast<std::uint32_t>(value)),
                        static_cast<std::size_t>(cursor - text.data()));
        } else {
            std::printf("fail\n");
        }
    }
    std::fclose(inputs);
    return 0;
}
