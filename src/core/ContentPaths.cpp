#include "core/ContentPaths.h"

ContentPaths::ContentPaths() : baseDirectory(new std::string()) {}

void ContentPaths::Init() {
    *baseDirectory = DirectoryOf(ExecutablePath());
}

std::string ContentPaths::FullPath(const std::string& assetPath) const {
    // Asset paths keep their forward slashes and are not normalised: they are named in code.
    std::string full;
    full.reserve(baseDirectory->size() + 9 + assetPath.size());
    full += *baseDirectory;
    full += Separator;
    full += "Content";
    full += Separator;
    full += assetPath;
    return full;
}

std::string ContentPaths::DirectoryOf(const std::string& executablePath) {
    const std::size_t cut = executablePath.rfind(Separator);
    if (cut == std::string::npos) {
        return executablePath;
    }
    return executablePath.substr(0, cut);
}

namespace {

bool IsSeparator(char c) {
    return c == '/' || c == '\\';
}

// ".." and what Windows reads as "..": it drops the dots and spaces that end a name, so a part of
// nothing but dots and spaces with two dots or more could climb there too.
bool ClimbsUp(std::string_view part) {
    std::size_t dots = 0;
    for (const char c : part) {
        if (c == '.') {
            ++dots;
        } else if (c != ' ') {
            return false;
        }
    }
    return dots >= 2;
}

} // namespace

bool ContentPaths::StaysInside(std::string_view assetPath) {
    // A leading separator names the root of a drive, or a server ("\\server\share").
    if (!assetPath.empty() && IsSeparator(assetPath.front())) {
        return false;
    }
    // A drive letter, with or without a separator after it.
    if (assetPath.size() >= 2 && assetPath[1] == ':' &&
        ((assetPath[0] >= 'A' && assetPath[0] <= 'Z') ||
         (assetPath[0] >= 'a' && assetPath[0] <= 'z'))) {
        return false;
    }
    std::size_t depth = 0; // how many directories below Content/
    std::size_t start = 0;
    while (start <= assetPath.size()) {
        std::size_t end = start;
        while (end < assetPath.size() && !IsSeparator(assetPath[end])) {
            ++end;
        }
        const std::string_view part = assetPath.substr(start, end - start);
        if (ClimbsUp(part)) {
            if (depth == 0) {
                return false;
            }
            --depth;
        } else if (!part.empty() && part != ".") {
            ++depth;
        }
        start = end + 1;
    }
    return true;
}
