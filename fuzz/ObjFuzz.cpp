// Feeds arbitrary bytes to the OBJ decoder. Besides the sanitizers' checks it traps when a result
// breaks the decoder's contract (whole triangles only, skipped lines in order and inside the file)
// or when the float reader disagrees with formatted stream extraction on the input's first line.

#include "assets/ObjFile.h"
#include "assets/ObjFloat.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>

namespace {

// The stream is the reference: same success, same bits, same characters consumed.
void CompareWithStream(std::string_view text) {
    const std::string owned(text);
    std::istringstream in(owned);
    float expected = 0.0f;
    in >> expected;
    const bool streamRead = !in.fail();

    const char* cursor = owned.data();
    float actual = 0.0f;
    const bool read = ObjFloat::Extract(cursor, owned.data() + owned.size(), actual);
    if (read != streamRead) {
        __builtin_trap();
    }
    if (!read) {
        return;
    }
    const std::size_t consumed =
        in.eof() ? owned.size() : static_cast<std::size_t>(std::streamoff(in.tellg()));
    if (std::bit_cast<std::uint32_t>(actual) != std::bit_cast<std::uint32_t>(expected) ||
        static_cast<std::size_t>(cursor - owned.data()) != consumed) {
        __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const ObjFile file = ObjFile::Decode(bytes);

    if (file.vertices.size() % 15 != 0) {
        __builtin_trap();
    }
    const std::size_t lines =
        static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n')) +
        (bytes.empty() || bytes.back() == '\n' ? 0 : 1);
    std::size_t previous = 0;
    for (const ObjFile::SkippedLine& skipped : file.skipped) {
        if (skipped.line <= previous || skipped.line > lines) {
            __builtin_trap();
        }
        previous = skipped.line;
    }

    CompareWithStream(bytes.substr(0, std::min<std::size_t>(bytes.find('\n'), 256)));
    return 0;
}
