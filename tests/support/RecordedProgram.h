#pragma once
// Test support: the program with no window. A fresh Engine takes the place of the one EngineHolder
// holds (the previous one is put back when this goes), its content directory is `contentRoot`
// (the directory that holds Content/), and every GL call goes to the RecordingGl `gl`. Start()
// then does what start-up does once its window is open: the renderer's set-up through the
// recording table, then the scene. The window library is not started: the calls a frame makes of
// it (events, the clock, the buffer swap) find it so and return, which is all a frame needs.
//
// For the unit tests only: in a process that has started the window library (the GL tests), the
// stand-in window would be taken at its word.

#include "support/RecordingGl.h"

#include <filesystem>

struct Engine;

class RecordedProgram {
public:
    explicit RecordedProgram(const std::filesystem::path& contentRoot);
    ~RecordedProgram();
    RecordedProgram(const RecordedProgram&) = delete;
    RecordedProgram& operator=(const RecordedProgram&) = delete;

    // Points the GL table at `gl` and nothing else, for a test that loads assets by itself.
    void LoadGl();
    // The renderer's set-up, then, when it went on, the scene. Returns what the set-up returned.
    bool Start();
    // `count` passes of the program's frame loop, each with the given frame time.
    void Frames(int count, float frameTime);

    RecordingGl gl;
    Engine* engine; // this run's; never freed, as the program's never is

private:
    Engine* previous;
};
