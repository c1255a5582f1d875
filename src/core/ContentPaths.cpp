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
