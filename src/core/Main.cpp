// Program entry: start-up, then frames until the window's close flag is set (Escape, or the
// window system). Command-line arguments are ignored. Only the loop driver differs between
// platforms: a desktop program owns its loop, a page must hand control back to the browser
// between frames, and may have its graphics context taken away and given back.

#include "core/FrameLoop.h"

#if defined(__EMSCRIPTEN__)
#include "core/Engine.h"
#include "core/EngineHolder.h"

#include <GLFW/glfw3.h>
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <string>
#endif

namespace {

#if defined(__EMSCRIPTEN__)
// A mark on the page's performance timeline (performance.mark), where the browser's profiler
// shows it and the web benchmark reads it: the end of each start-up step and of the first frame.
EM_JS(void, MarkOnPage, (const char* name), { performance.mark(UTF8ToString(name)); });
// The time from a mark to now on the same timeline (performance.measure): how long a restore took.
EM_JS(void, MeasureOnPage, (const char* name, const char* fromMark),
      { performance.measure(UTF8ToString(name), UTF8ToString(fromMark)); });
// What became of the graphics context, for the page to say (its Module.onGraphics, in
// web/index.html): "lost", "restored" or "failed".
EM_JS(void, TellPage, (const char* graphics), {
    if (Module.onGraphics) {
        Module.onGraphics(UTF8ToString(graphics));
    }
});

// The canvas's context: drawn into, taken by the browser (a GPU reset, a driver update, memory
// pressure, a tab put away) with every GL object in it, or given up after a restore that could
// not complete, which is final.
enum class Graphics { Drawing, Lost, GivenUp };
Graphics graphics = Graphics::Drawing;

bool firstFrameDrawn = false;

// One pass of the loop per animation-frame callback. When the frame in which Escape was pressed
// has run to its swap, the loop is cancelled and the runtime exits with status 0, which flushes
// standard output (its lines go to the browser console) and tells the page through its onExit.
// While the context is away the loop runs on without a frame, so that nothing moves (paused, it
// would let the runtime exit), and Escape still ends the program.
void BrowserFrame() {
    if (graphics == Graphics::Drawing) {
        RunFrame();
        if (!firstFrameDrawn) {
            firstFrameDrawn = true;
            MarkOnPage("FirstFrame");
        }
    } else if (graphics == Graphics::GivenUp) {
        // The page has said why. The loop's next callback finds the runtime ended; cancelled as
        // well, the loop would tell the page a second time.
        emscripten_force_exit(1);
        return;
    }
    if (ShouldClose()) {
        emscripten_cancel_main_loop();
        // A plain exit would wait for the main loop's hold on the runtime; this one does not.
        emscripten_force_exit(0);
    }
}

// Frames stop where they are (BrowserFrame): with no frame run, the player, its route, animation
// and frame timer, and the camera stay as they were. Preventing the event's default is what lets
// the browser give the context back.
EM_BOOL ContextLost(int, const void*, void*) {
    if (graphics == Graphics::GivenUp) {
        return EM_FALSE;
    }
    graphics = Graphics::Lost;
    TellPage("lost");
    return EM_TRUE;
}

// The context comes back empty (with the attributes it was made with): every GL object is made
// again in the records the program holds, and frames go on from the same state. A restore that
// could not complete, or a context lost again on the way (whatever the restore made of that), is
// given up: the page says so, with its reload button.
EM_BOOL ContextRestored(int, const void*, void*) {
    if (graphics != Graphics::Lost) {
        return EM_FALSE;
    }
    MarkOnPage("RestoreStarted");
    const bool restored =
        RestoreGraphics() &&
        emscripten_is_webgl_context_lost(emscripten_webgl_get_current_context()) == EM_FALSE;
    MeasureOnPage("RestoreGraphics", "RestoreStarted");
    if (!restored) {
        graphics = Graphics::GivenUp;
        TellPage("failed");
        return EM_FALSE;
    }
    // The next frame does not count the time the context was away.
    EngineHolder::Instance().engine->lastFrameTime = static_cast<float>(glfwGetTime());
    graphics = Graphics::Drawing;
    TellPage("restored");
    return EM_FALSE;
}
#endif

} // namespace

int main() {
#if defined(__EMSCRIPTEN__)
    const bool started =
        StartUp([](StartUpStep step) { MarkOnPage(std::string(NameOf(step)).c_str()); });
#else
    const bool started = StartUp();
#endif
    if (!started) {
        return 1;
    }
#if defined(__EMSCRIPTEN__)
    // The window's canvas, the page's only one (web/index.html).
    emscripten_set_webglcontextlost_callback("#canvas", nullptr, EM_FALSE, ContextLost);
    emscripten_set_webglcontextrestored_callback("#canvas", nullptr, EM_FALSE, ContextRestored);
    // 0 frames per second: the browser's own pace (requestAnimationFrame). Does not return.
    emscripten_set_main_loop(BrowserFrame, 0, true);
#else
    // The close test comes last, so the frame in which Escape was pressed still runs to its swap.
    do {
        RunFrame();
    } while (!ShouldClose());
#endif
    // Nothing is released: the operating system reclaims the window, the context and the memory.
    return 0;
}
