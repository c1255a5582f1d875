// The platform's query for the running executable's path.

#include "core/ContentPaths.h"

#if defined(_WIN32)

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "core/Utf16.h"

#include <vector>

std::string ExecutablePath() {
    // A path that does not fit comes back cut to the buffer, filling it: grow the buffer until the
    // answer leaves room, as far as the longest path Windows has (32,767 units).
    std::vector<wchar_t> wide(MAX_PATH);
    for (;;) {
        const DWORD capacity = static_cast<DWORD>(wide.size());
        const DWORD length = GetModuleFileNameW(GetModuleHandleW(nullptr), wide.data(), capacity);
        if (length == 0) {
            return std::string();
        }
        if (length < capacity || capacity >= 32768) {
            return Utf8FromUtf16(std::u16string(wide.begin(), wide.begin() + length));
        }
        wide.resize(wide.size() * 2);
    }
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
