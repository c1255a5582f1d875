#pragma once
// What the build's content generator wrote, where the program finds it: Content/ beside the
// executable, and beside every test binary, which the build puts in the same folder. The icons are
// no content (the program never reads them) but lie beside it too, in icons/.

#include "core/ContentPaths.h"
#include "core/SceneFiles.h"

#include <filesystem>

inline std::filesystem::path BuiltContent() {
    return std::filesystem::path(ContentPaths::DirectoryOf(ExecutablePath())) / "Content";
}

inline std::filesystem::path BuiltIcons() {
    return std::filesystem::path(ContentPaths::DirectoryOf(ExecutablePath())) / "icons";
}
