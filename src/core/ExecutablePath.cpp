// The platform's query for the running executable's path.

#include "core/ContentPaths.h"

#if defined(_WIN32)

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

std::string ExecutablePath() {
    wchar_t wide[MAX_PATH] = {};
    GetModuleFileNameW(GetModuleHandleW(nullptr), wide, MAX_PATH);
    // Each UTF-16 code unit keeps only its low byte: characters beyond U+00FF do not survive, and
    // paths through such directories then fail to open in the loaders.
    std::string narrow;
    for (const wchar_t* c = wide; *c != L'\0'; ++c) {
        narrow += static_cast<char>(*c & 0xFF);
    }
    return narrow;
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
