#include "support/RecordedProgram.h"

#include "core/Engine.h"
#include "core/EngineHolder.h"
#include "core/FrameLoop.h"
#include "render/Renderer.h"

#include <vector>

namespace {

// What the renderer keeps as its window: never a window the library made, only a handle that is
// not null, as the library asks of the handles it is given.
char StandInWindow;

} // namespace

RecordedProgram::RecordedProgram(const std::filesystem::path& contentRoot)
    : engine(new Engine()), previous(EngineHolder::Instance().engine) {
    EngineHolder::Instance().engine = engine;
    *engine->content.baseDirectory = contentRoot.string();
    engine->display.renderer->window = reinterpret_cast<GLFWwindow*>(&StandInWindow);
}

RecordedProgram::~RecordedProgram() {
    EngineHolder::Instance().engine = previous;
    // The run's Engine stays reachable, as the program's does until the process ends.
    static auto* const retired = new std::vector<Engine*>();
    retired->push_back(engine);
}

void RecordedProgram::LoadGl() {
    gladLoadGL(RecordingGl::Load);
}

bool RecordedProgram::Start() {
    if (!engine->display.renderer->SetUp(RecordingGl::Load)) {
        return false;
    }
    engine->level.Build("maps/0.lvl");
    return true;
}

void RecordedProgram::Frames(int count, float frameTime) {
    for (int frame = 0; frame < count; ++frame) {
        RunFrame(frameTime);
    }
}
