#pragma once
// The single process-wide object through which every subsystem reaches the Engine. It is created
// on the first call of Instance() and never destroyed: pointers into it stay valid until exit.

struct Engine;

class EngineHolder {
public:
    static EngineHolder& Instance();

    Engine* engine = nullptr; // owned, never freed
    double cursorX = 0.0;     // last cursor position reported by the window library, in pixels
    double cursorY = 0.0;     // from the drawing area's top-left corner; 0 until the first report

private:
    EngineHolder() = default;
};
