// Program entry: start-up, then frames until the window's close flag is set (Escape, or the
// window system). Command-line arguments are ignored.

#include "core/FrameLoop.h"

int main() {
    if (!StartUp()) {
        return 1;
    }
    // The close test comes last, so the frame in which Escape was pressed still runs to its swap.
    do {
        RunFrame();
    } while (!ShouldClose());
    // Nothing is released: the operating system reclaims the window, the context and the memory.
    return 0;
}
