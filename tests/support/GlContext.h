#pragma once
// Test support for code that needs OpenGL: opens the program's real window (Display::Open, with its
// 3.3 core context, the renderer's GL state and the two shaders) once per test binary. GL test
// binaries run inside their own Xvfb (tests/support/with-xvfb.sh).

#include <filesystem>
#include <string>

class Renderer;

// Opens the window on the first call and returns the Renderer; fails the calling test if the window
// could not be had.
Renderer& OpenTestWindow();

// Points the content directory at a fresh temporary directory for the life of the object, so that a
// test can write the files a loader will read under <dir>/Content/. Restores the previous directory
// afterwards.
class ScopedContentDirectory {
public:
    ScopedContentDirectory();
    ~ScopedContentDirectory();
    ScopedContentDirectory(const ScopedContentDirectory&) = delete;
    ScopedContentDirectory& operator=(const ScopedContentDirectory&) = delete;

    // Writes bytes to Content/<assetPath>, creating directories on the way; returns the full path.
    std::filesystem::path Write(const std::string& assetPath, const std::string& bytes) const;

    std::filesystem::path root; // the directory that holds Content/

private:
    std::string previous;
};
