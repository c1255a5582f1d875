/*
 * Swaps the engine's base directory string in place and restores it on destruction, so the engine
 * must already exist and outlive the object, and nested objects must end in reverse order.
 */
#include "support/ScopedContentDirectory.h"

#include "core/ContentPaths.h"
#include "core/Engine.h"
#include "core/EngineHolder.h"

#include <atomic>
#include <fstream>
#include <random>

ScopedContentDirectory::ScopedContentDirectory() {
    // The counter separates objects within one process; the random number separates test processes
    // running at once.
    static std::atomic<unsigned> counter{0};
    std::random_device seed;
    root = std::filesystem::temp_directory_path() /
           ("dont-crash-test-" + std::to_string(seed()) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(root / "Content");
    std::string& base = *EngineHolder::Instance().engine->content.baseDirectory;
    previous = base;
    base = root.string();
}

ScopedContentDirectory::~ScopedContentDirectory() {
    *EngineHolder::Instance().engine->content.baseDirectory = previous;
    // With an error code, a failed removal is ignored instead of throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
}

std::filesystem::path ScopedContentDirectory::Write(const std::string& assetPath,
                                                    const std::string& bytes) const {
    // An absolute assetPath would replace root here, so pass relative ones.
    const std::filesystem::path path = root / "Content" / assetPath;
    std::filesystem::create_directories(path.parent_path());
    // The temporary stream closes at the end of this statement, flushing the bytes before a loader
    // opens the file.
    std::ofstream(path, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
}

std::string ScopedContentDirectory::FullPath(const std::string& assetPath) const {
    return EngineHolder::Instance().engine->content.FullPath(assetPath);
}
