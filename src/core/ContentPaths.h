#pragma once
// Where run-time data is found: the directory named Content beside the executable. Init() resolves
// the executable's directory once at start-up; FullPath() turns an asset path such as
// "models/level/0.obj" into a file path. The working directory plays no part.

#include <string>
#include <string_view>

class ContentPaths {
public:
    // Where the executable's path is cut and Content is joined: at backslashes on Windows
    // ("X:\game\demo.exe" gives "X:\game", "X:\demo.exe" gives "X:"), at '/' elsewhere.
#if defined(_WIN32)
    static constexpr char Separator = '\\';
#else
    static constexpr char Separator = '/';
#endif

    ContentPaths();

    void Init();
    std::string FullPath(const std::string& assetPath) const;

    // The directory part of an executable path: everything before the last separator, or the whole
    // path when it holds none.
    static std::string DirectoryOf(const std::string& executablePath);

    // Whether an asset path that a file names (an MD2 model's skin) leads to a file inside
    // Content/: it is not absolute in any system's spelling ("/x", "\x", "C:x", "\\server\x"),
    // and no ".." part climbs above Content/ ("a/../b" stays inside). Both slashes separate, on
    // every system, as Windows reads them. Only the text is looked at, not the file system.
    static bool StaysInside(std::string_view assetPath);

    std::string* baseDirectory; // owned, never freed; empty until Init()
};

// The running executable's full path as the platform reports it, as a narrow string: on Windows
// its UTF-16 text in UTF-8 (core/Utf16.h), which the file reads turn back (core/FileBytes.cpp), so
// a directory named in any script is found.
std::string ExecutablePath();
