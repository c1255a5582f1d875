#pragma once
// The window handle of the Engine. Open() creates the one 800x600 window with its OpenGL 3.3 core
// context and hands over to the Renderer for the GL set-up. Called once by the program entry.

class Renderer;
struct GLFWwindow;

class Display {
public:
    Display();

    // Returns false when the window, its context or the GL entry points could not be had; the
    // reason has then been written to standard output.
    bool Open();

    // The program's window with its context: its hints, its size and title. Null when it cannot be
    // had (the window library has said why). Open() starts with it; the start-up benchmark's
    // bare-GL floor opens the same window through it.
    static GLFWwindow* OpenWindow();

    Renderer* renderer; // owned, never freed
};
