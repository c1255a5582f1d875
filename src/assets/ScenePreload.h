#pragma once
// The scene's files, read and decoded on a second thread while the window and its context are
// made: decoding needs neither. Start-up starts it as soon as the content directory is known, and
// the loaders take each file's result from it (TakeFile) instead of reading the file themselves.
// Nothing is printed here: a loader prints what its file owes when it takes it, on the main
// thread, so the console shows the same lines in the same order either way. A file that is not on
// the list, or that is asked for a second time, is read in place as it always is. The browser
// build has no threads (a page served as plain files cannot have them) and loads in place.

#include "assets/DecodedFile.h"
#include "assets/Md2File.h"
#include "assets/ObjFile.h"
#include "assets/PcxImage.h"
#include "assets/PngImage.h"
#include "core/Engine.h"
#include "core/EngineHolder.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

class ContentPaths;

class ScenePreload {
public:
    // Whether this build decodes ahead: not in the browser, which has no second thread to do it.
#if defined(__EMSCRIPTEN__)
    static constexpr bool DecodesAhead = false;
#else
    static constexpr bool DecodesAhead = true;
#endif

    // Starts decoding every file of the scene (core/SceneFiles.h) in the order start-up asks for
    // them: the shader sources, then each model followed by its texture. Lists nothing where it
    // does not decode ahead.
    explicit ScenePreload(const ContentPaths& content);
    // Stops after the file in hand, waits for the thread and frees whatever nobody took.
    ~ScenePreload();
    ScenePreload(const ScenePreload&) = delete;
    ScenePreload& operator=(const ScenePreload&) = delete;

    // The file's result, waiting for it if it is not decoded yet; nothing when the file is not on
    // the list as that type or was taken already. The list is decoded with the default limits:
    // an image taken with lower ones (a driver that holds smaller textures) stands only if it was
    // decoded and fits them, and is otherwise left to the loader to decode with its own, so that
    // what the loader reports is what it would have found by itself.
    template <typename Decoded>
    std::optional<DecodedFile<Decoded>> Take(const std::string& fullPath,
                                             const DecodeLimits& limits = {}) {
        std::optional<Result> taken = TakeResult(fullPath, KindOf<Decoded>());
        if (!taken) {
            return std::nullopt;
        }
        DecodedFile<Decoded> file = std::get<DecodedFile<Decoded>>(std::move(*taken));
        if (!Stands(file.decoded, limits)) {
            return std::nullopt;
        }
        return file;
    }

    // How many files are on the list.
    std::size_t Listed() const {
        return entries.size();
    }

private:
    enum class Kind { Source, Obj, Md2, Png, Pcx };
    using Result = std::variant<std::monostate, DecodedFile<FileBytes>, DecodedFile<ObjFile>,
                                DecodedFile<Md2File>, DecodedFile<PngImage>, DecodedFile<PcxImage>>;

    struct Entry {
        std::string path; // the full path, as the loader will ask for it
        Kind kind;
        bool ready = false; // decoded: result holds it
        bool taken = false;
        Result result;
    };

    template <typename Decoded> static constexpr Kind KindOf() {
        if constexpr (std::is_same_v<Decoded, FileBytes>) {
            return Kind::Source;
        } else if constexpr (std::is_same_v<Decoded, ObjFile>) {
            return Kind::Obj;
        } else if constexpr (std::is_same_v<Decoded, Md2File>) {
            return Kind::Md2;
        } else if constexpr (std::is_same_v<Decoded, PngImage>) {
            return Kind::Png;
        } else {
            static_assert(std::is_same_v<Decoded, PcxImage>, "not a type the loaders take");
            return Kind::Pcx;
        }
    }

    // The limits only ever refuse an image by its size, so a decode with higher limits stands for
    // one with lower limits when it gave pixels of a size within them.
    template <typename Decoded>
    static bool Stands(const Decoded& decoded, const DecodeLimits& limits) {
        if constexpr (std::is_same_v<Decoded, PngImage> || std::is_same_v<Decoded, PcxImage>) {
            return limits.maxSide >= DecodeLimits::DefaultMaxSide ||
                   (decoded.pixels != nullptr && decoded.width <= limits.maxSide &&
                    decoded.height <= limits.maxSide);
        } else {
            static_cast<void>(decoded);
            static_cast<void>(limits);
            return true;
        }
    }

    void Add(const ContentPaths& content, std::string_view assetPath, Kind kind);
    std::optional<Result> TakeResult(const std::string& fullPath, Kind kind);
    void Run();
    static Result Decode(const std::string& path, Kind kind);

    std::vector<Entry> entries; // fixed before the thread starts
    std::mutex mutex;           // guards every entry's ready, taken and result
    std::condition_variable decodedOne;
    std::atomic<bool> stopping{false};
    std::thread worker;
};

// The file a loader asks for: from the start-up's preload when it has it, otherwise read and
// decoded here and now.
template <typename Decoded>
DecodedFile<Decoded> TakeFile(const std::string& fullPath, const DecodeLimits& limits = {}) {
    if (ScenePreload* preload = EngineHolder::Instance().engine->preload; preload != nullptr) {
        if (std::optional<DecodedFile<Decoded>> file = preload->Take<Decoded>(fullPath, limits)) {
            return std::move(*file);
        }
    }
    return ReadAndDecode<Decoded>(fullPath, limits);
}
