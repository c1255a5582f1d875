#pragma once
// Test support: points the Engine's content directory at a fresh temporary directory for the life
// of the object, so that a test can write the files a loader will read under <root>/Content/.
// Calls no GL: the unit tests and the GL tests both use it.

#include <filesystem>
#include <string>

class ScopedContentDirectory {
public:
    ScopedContentDirectory();
    // Puts the previous directory back and removes the temporary one.
    ~ScopedContentDirectory();
    ScopedContentDirectory(const ScopedContentDirectory&) = delete;
    ScopedContentDirectory& operator=(const ScopedContentDirectory&) = delete;

    // Writes bytes to Content/<assetPath>, creating directories on the way; returns the full path.
    std::filesystem::path Write(const std::string& assetPath, const std::string& bytes) const;
    // The full path the program forms for an asset path.
    std::string FullPath(const std::string& assetPath) const;

    std::filesystem::path root; // the directory that holds Content/

private:
    std::string previous;
};
