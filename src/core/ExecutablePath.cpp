// The platform's query for the running executable's path.

#include "core/ContentPaths.h"

std::string NarrowCodeUnits(std::u16string_view wide) {
    std::string narrow;
    narrow.reserve(wide.size());
    for (const char16_t unit : wide) {
        narrow += static_cast<char>(unit & 0xFF);
    }
    return narrow;
}

#if defined(_WIN32)

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

std::string ExecutablePath() {
    wchar_t wide[MAX_PATH] = {};
    GetModuleFileNameW(GetModuleHandleW(nullptr), wide, MAX_PATH);
    // A longer path comes back cut to the buffer; older systems then leave out the closing NUL, so
    // the text is taken up to the first NUL or the buffer's end, whichever comes first.
    std::u16string units;
    for (std::size_t i = 0; i < MAX_PATH && wide[i] != L'\0'; ++i) {
        units += static_cast<char16_t>(wide[i]);
    }
    return NarrowCodeUnits(units);
}

#elif defined(__EMSCRIPTEN__)

// In the browser the page's files are preloaded at the root of the virtual file system, Content
// among them, so the program is taken to sit at the root too.
std::string ExecutablePath() {
    return "/dont-crash";
}

#else

#include <unistd.h>

#include <vector>

std::string ExecutablePath() {
    // readlink does not say whether it truncated, so grow the buffer until the answer fits: paths
    // longer than the classic 260 characters work here.
    std::vector<char> buffer(512);
    for (;;) {
        const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0) {
            return std::string();
        }
        if (static_cast<std::size_t>(length) < buffer.size()) {
            return std::string(buffer.data(), static_cast<std::size_t>(length));
        }
        buffer.resize(buffer.size() * 2);
    }
}

#endif
