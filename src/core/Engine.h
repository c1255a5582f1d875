#pragma once
// The record that owns everything the program builds: timing, the renderer, the content directory,
// the three caches and the world. Reached from anywhere as EngineHolder::Instance().engine.

#include "assets/ModelCache.h"
#include "assets/TextureCache.h"
#include "core/ContentPaths.h"
#include "core/Display.h"
#include "render/ShaderCache.h"
#include "world/Level.h"

class ScenePreload;

struct Engine {
    float lastFrameTime = 0.0f; // clock reading at the start of the current frame, seconds
    float deltaTime = 0.0f;     // start of the previous frame to the start of this one, seconds
    Display display;            // owns the Renderer record
    ContentPaths content;       // owns the executable's directory string
    ShaderCache shaderCache;
    TextureCache textureCache;
    ModelCache modelCache;
    Level level;
    // While start-up runs: the scene's files decoded ahead of the loaders. Not owned (start-up
    // owns it); null otherwise, and the loaders then read their files themselves.
    ScenePreload* preload = nullptr;
};
