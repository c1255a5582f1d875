#pragma once
// The program's spine: start-up in its fixed order, and one pass of the frame loop. main() is
// StartUp() and then RunFrame() until the window's close flag is set; the browser build, the
// start-up and frame benchmarks and the GL tests drive these same functions, so there is no other
// copy of either order to keep in step.

#include "core/NamedEnum.h"
#include "render/Gl.h"

#include <functional>

// The steps of start-up, in the order they are taken. A watcher given to StartUp hears of each
// just after it is done: the start-up benchmark times them, and tests point the content directory
// elsewhere once it has been resolved.
#define DONT_CRASH_START_UP_STEPS(X)                                                               \
    X(EngineCreated)   /* EngineHolder::Instance(): empty caches, an empty Level */                \
    X(ContentResolved) /* ContentPaths::Init: the directory beside the executable */               \
    X(WindowLibraryUp) /* the error printer installed, then glfwInit */                            \
    X(DisplayOpened)   /* window, context, GL set-up, the two shaders, the screen quad */          \
    X(InputInstalled)  /* the key, cursor and mouse-button callbacks, in that order */             \
    X(LevelBuilt)      /* the scene, its models and their textures */                              \
    X(ClockRead)       /* lastFrameTime; the first frame may begin */

// StartUpStep, EveryStartUpStep, and NameOf(step) ("LevelBuilt") for whatever reports the steps.
DONT_CRASH_NAMED_ENUM(StartUpStep, DONT_CRASH_START_UP_STEPS)

using StartUpWatcher = std::function<void(StartUpStep)>;

// Everything main does before its first frame. Returns false, having said why on the console, when
// the window library or an OpenGL 3.3 core window could not be had; nothing is drawn then.
bool StartUp(const StartUpWatcher& watcher = {});

// Makes every GL object again after the context lost them (a browser resets a WebGL context after a
// driver or GPU fault, or to reclaim a background tab's memory): the renderer's state, offscreen
// target and screen quad, every program, texture and model, each into the object the rest of the
// program already holds, from the content files, which are still where they were. Nothing else
// changes: the player, its route and animation, the camera and the clock are as they were. What
// the files say was said at start-up and is not printed again; what the driver refuses on the way
// is printed, and the result is then false, as it is when there are no entry points to load. The
// entry points come from `loadEntryPoint` as in Renderer::Init (null: the window library's).
bool RestoreGraphics(GLADloadfunc loadEntryPoint = nullptr);

// One pass of the frame loop: frame time from the clock, events (the input callbacks run here,
// before anything moves), every actor, the camera, then the scene and screen passes and the swap.
void RunFrame();
// The same pass with a frame time given instead of read from the clock, so that the same frames
// come out on every run; lastFrameTime is left as it is.
void RunFrame(float frameTime);

// Whether the window's close flag is set: Escape, or the window system. The frame in which it was
// set has run to its swap by the time this is asked.
bool ShouldClose();
