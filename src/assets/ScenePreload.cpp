#include "assets/ScenePreload.h"

#include "core/ContentPaths.h"
#include "core/SceneFiles.h"

#include <system_error>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

// The decoded frames are made on the second thread and freed on the main one as each goes to GL,
// whose copies of them are made on the main thread. glibc gives each thread a heap of its own, so
// the driver's copies would land in fresh pages of the main heap while the pages the frames leave
// sit in the other: some 24 MB more first touched, which made the uploads a third slower than
// decoding in place. One heap for the process lets the copies take the pages back. Where the C
// library has one heap for every thread this is so already.
void ShareOneHeap() {
#if defined(__GLIBC__)
    mallopt(M_ARENA_MAX, 1);
#endif
}

} // namespace

ScenePreload::ScenePreload(const ContentPaths& content) {
    if constexpr (!DecodesAhead) {
        return;
    }
    for (const std::string_view shader : SceneFiles::Shaders) {
        Add(content, SceneFiles::ShaderSource(shader, SceneFiles::ShaderStage::Vertex),
            Kind::Source);
        Add(content, SceneFiles::ShaderSource(shader, SceneFiles::ShaderStage::Fragment),
            Kind::Source);
    }
    for (const SceneModel& files : SceneFiles::Models) {
        Add(content, files.model, files.model.ends_with(".obj") ? Kind::Obj : Kind::Md2);
        Add(content, files.texture, files.texture.ends_with(".png") ? Kind::Png : Kind::Pcx);
    }
    ShareOneHeap();
    try {
        worker = std::thread(&ScenePreload::Run, this);
    } catch (const std::system_error&) {
        entries.clear(); // no second thread to be had: every file is loaded in place
    }
}

ScenePreload::~ScenePreload() {
    stopping = true;
    if (worker.joinable()) {
        worker.join();
    }
}

void ScenePreload::Add(const ContentPaths& content, std::string_view assetPath, Kind kind) {
    entries.push_back({content.FullPath(std::string(assetPath)), kind, false, false, {}});
}

std::optional<ScenePreload::Result> ScenePreload::TakeResult(const std::string& fullPath,
                                                             Kind kind) {
    std::unique_lock lock(mutex);
    for (Entry& entry : entries) {
        if (entry.path == fullPath && entry.kind == kind && !entry.taken) {
            decodedOne.wait(lock, [&entry] { return entry.ready; });
            entry.taken = true;
            return std::move(entry.result);
        }
    }
    return std::nullopt;
}

void ScenePreload::Run() {
    for (Entry& entry : entries) {
        if (stopping) {
            return;
        }
        Result result = Decode(entry.path, entry.kind);
        {
            const std::lock_guard lock(mutex);
            entry.result = std::move(result);
            entry.ready = true;
        }
        decodedOne.notify_all();
    }
}

ScenePreload::Result ScenePreload::Decode(const std::string& path, Kind kind) {
    switch (kind) {
    case Kind::Source:
        return ReadAndDecode<FileBytes>(path);
    case Kind::Obj:
        return ReadAndDecode<ObjFile>(path);
    case Kind::Md2:
        return ReadAndDecode<Md2File>(path);
    case Kind::Png:
        return ReadAndDecode<PngImage>(path);
    case Kind::Pcx:
        return ReadAndDecode<PcxImage>(path);
    }
    return {};
}
