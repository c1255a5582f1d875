// Program entry: start-up, then frames until the window's close flag is set (Escape, or the
// window system). Command-line arguments are ignored. Only the loop driver differs between
// platforms: a desktop program owns its loop, a page must hand control back to the browser
// between frames.

#include "core/FrameLoop.h"

#if defined(__EMSCRIPTEN__)
#include <emscripten/emscripten.h>

#include <string>
#endif

namespace {

#if defined(__EMSCRIPTEN__)
// A mark on the page's performance timeline (performance.mark), where the browser's profiler
// shows it and the web benchmark reads it: the end of each start-up step and of the first frame.
EM_JS(void, MarkOnPage, (const char* name), { performance.mark(UTF8ToString(name)); });

bool firstFrameDrawn = false;

// One pass of the loop per animation-frame callback. When the frame in which Escape was pressed
// has run to its swap, the loop is cancelled and the runtime exits with status 0, which flushes
// standard output (its lines go to the browser console) and tells the page through its onExit.
void BrowserFrame() {
    RunFrame();
    if (!firstFrameDrawn) {
        firstFrameDrawn = true;
        MarkOnPage("FirstFrame");
    }
    if (ShouldClose()) {
        emscripten_cancel_main_loop();
        // A plain exit would wait for the main loop's hold on the runtime; this one does not.
        emscripten_force_exit(0);
    }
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
