#include "core/EngineHolder.h"

#include "core/Engine.h"

EngineHolder& EngineHolder::Instance() {
    // A function-local static is initialised exactly once, even against concurrent first calls.
    // The holder is heap-allocated so that it is never destroyed, not even at exit.
    static EngineHolder* const holder = [] {
        auto* created = new EngineHolder();
        created->engine = new Engine();
        return created;
    }();
    return *holder;
}
