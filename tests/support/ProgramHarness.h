#pragma once
// The program run inside a test, for code that needs OpenGL. Every window here is opened by the
// program's own StartUp(), so the GL tests see the window, the context, the GL state, the shaders
// and the scene exactly as the program builds them. GL test binaries run inside a virtual display
// (tests/support/with-xvfb.sh) with the generated Content/ beside them, as the program has it.

#include "pictures/Pictures.h"
#include "support/BuiltContent.h"
#include "support/ScopedContentDirectory.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

class Renderer;
struct Engine;

// The program's start-up, once per test binary, on the generated content beside it. Returns the
// Renderer; fails the calling test if start-up failed.
Renderer& OpenTestWindow();

// The window's back buffer as the last draw into it left it, 800x600, top row first.
Picture ReadWindow();

// One more run of the program inside this test process, on content of the test's choosing: a
// fresh Engine takes the place of the one EngineHolder holds, the program's StartUp() runs with
// its content directory pointed at `contentRoot` (the directory that holds Content/), and frames
// run through the program's RunFrame. Leaving destroys the run's window with everything GL made
// for it, and puts the previous Engine and its context back.
class ProgramRun {
public:
    explicit ProgramRun(const std::filesystem::path& contentRoot);
    ~ProgramRun();
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    // `count` passes of the frame loop, each with the given frame time.
    void Frames(int count, float frameTime);

    // The offscreen picture the last frame drew, 800x600.
    Picture ReadScene() const;

    bool started = false; // what StartUp returned
    Engine* engine;       // this run's Engine; never freed, as the program's never is

private:
    Engine* previous;
    void* previousContext;
};
