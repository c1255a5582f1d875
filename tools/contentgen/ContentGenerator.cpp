/*
 * Builds and encodes each asset in memory, then writes it below a directory the caller names.
 * GenerateContent and GenerateIcons send their bytes through WriteBytes and carry on after a
 * failed file, so one run reports each failure. ContentFiles and IconFiles only compute relative
 * paths and touch no disk.
 */
#include "contentgen/ContentGenerator.h"

#include "contentgen/Characters.h"
#include "contentgen/Icon.h"
#include "contentgen/Image.h"
#include "contentgen/LevelAtlas.h"
#include "contentgen/LevelMesh.h"
#include "contentgen/Md2Writer.h"
#include "core/SceneFiles.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace contentgen {

namespace {

bool WriteBytes(const std::filesystem::path& path, const void* data, std::size_t size) {
    std::error_code error;
    // The error is not read here: if the directory is missing, the open below fails and the check
    // after close reports it.
    std::filesystem::create_directories(path.parent_path(), error);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    file.close();
    // Checked after close, because buffered bytes may be written only then.
    if (!file) {
        std::printf("contentgen: cannot write %s\n", path.string().c_str());
        return false;
    }
    return true;
}

bool WriteBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    // EncodePng and EncodeIco signal failure with an empty vector; returning here leaves any
    // earlier file as it was.
    if (bytes.empty()) {
        std::printf("contentgen: nothing encoded for %s\n", path.string().c_str());
        return false;
    }
    return WriteBytes(path, bytes.data(), bytes.size());
}

} // namespace

std::vector<std::string> ContentFiles() {
    std::vector<std::string> files;
    // GenerateContent does not walk this list but names LevelMesh and three builders, so a new
    // model has to be added in both places.
    for (const SceneModel& model : SceneFiles::Models) {
        files.emplace_back(model.model);
        files.emplace_back(model.texture);
    }
    return files;
}

bool GenerateContent(const std::string& contentDirectory) {
    const std::filesystem::path root(contentDirectory);
    bool ok = true;

    const SceneModel& level = SceneFiles::LevelMesh;
    const std::string obj = EncodeObj(BuildLevelMesh());
    // The write stands left of && so that it still runs when ok is already false.
    ok = WriteBytes(root / level.model, obj.data(), obj.size()) && ok;
    ok = WriteBytes(root / level.texture, EncodePng(PaintLevelAtlas())) && ok;

    for (const auto& build : {BuildGunner, BuildParasite, BuildTank}) {
        const CharacterAsset character = build();
        ok = WriteBytes(root / character.files.model, EncodeMd2(character.model)) && ok;
        ok = WriteBytes(root / character.files.texture, EncodePcx(character.skin)) && ok;
    }
    return ok;
}

namespace {

std::string IconPngPath(int size) {
    const std::string side = std::to_string(size);
    return "hicolor/" + side + "x" + side + "/apps/dont-crash.png";
}

} // namespace

std::vector<std::string> IconFiles() {
    std::vector<std::string> files;
    for (const int size : IconSizes) {
        files.push_back(IconPngPath(size));
    }
    files.push_back("dont-crash.ico");
    return files;
}

bool GenerateIcons(const std::string& iconDirectory) {
    const std::filesystem::path root(iconDirectory);
    bool ok = true;
    std::vector<RgbaImage> pictures;
    for (const int size : IconSizes) {
        // Kept because the icon file written last holds the same pictures.
        pictures.push_back(PaintIcon(size));
        ok = WriteBytes(root / IconPngPath(size), EncodePng(pictures.back())) && ok;
    }
    return WriteBytes(root / "dont-crash.ico", EncodeIco(pictures)) && ok;
}

} // namespace contentgen
