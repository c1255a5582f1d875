#include "badcontent/BadContent.h"

#include "assets/Md2Format.h"
#include "assets/ObjFile.h"
#include "core/FileBytes.h"
#include "core/SceneFiles.h"
#include "fixtures/PcxFixtures.h"
#include "fixtures/PngFixtures.h"

#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <utility>

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

namespace badcontent {

namespace {

namespace fs = std::filesystem;

const std::string LevelMesh(SceneFiles::LevelMesh.model);
const std::string LevelTexture(SceneFiles::LevelMesh.texture);
const std::string Tank(SceneFiles::Tank.model);
const std::string TankSkin(SceneFiles::Tank.texture);

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// --- Ways to break a file ------------------------------------------------------------------------

// Given the file and the Content folder it lies in.
using Breaking = std::function<void(const fs::path& file, const fs::path& content)>;

Breaking Rewrite(std::function<std::string(std::string)> change) {
    return [change](const fs::path& file, const fs::path&) {
        WriteFile(file, change(ReadFile(file)));
    };
}
Breaking Remove() {
    return [](const fs::path& file, const fs::path&) { fs::remove_all(file); };
}
// A directory opens on POSIX systems but does not read; on Windows it does not even open.
Breaking Directory() {
    return [](const fs::path& file, const fs::path&) {
        fs::remove(file);
        fs::create_directory(file);
    };
}
Breaking Replace(std::string bytes) {
    return Rewrite([bytes](const std::string&) { return bytes; });
}
Breaking CutTo(std::size_t size) {
    return Rewrite([size](std::string file) {
        file.resize(std::min(size, file.size()));
        return file;
    });
}
Breaking Half() {
    return Rewrite([](std::string file) {
        file.resize(file.size() / 2);
        return file;
    });
}
// The same length of noise; the seed is fixed so the case is the same on every run.
Breaking Noise() {
    return Rewrite([](std::string file) {
        std::mt19937 random(20240611);
        for (char& c : file) {
            c = static_cast<char>(random() & 0xFF);
        }
        return file;
    });
}
Breaking Append(std::string tail) {
    return Rewrite([tail](const std::string& file) { return file + tail; });
}
// One header field of an MD2 or PCX file set to a hostile value.
Breaking Md2Field(std::int32_t Md2Format::Header::*field, std::int32_t value) {
    return Rewrite([field, value](std::string file) {
        return Md2Format::WithField(std::move(file), field, value);
    });
}
template <typename Value> Breaking PcxField(Value PcxFormat::Header::*field, Value value) {
    return Rewrite([field, value](std::string file) { return WithField(file, field, value); });
}
// The first skin name made to lead one folder above Content, where a good skin is put: a model
// from anywhere must not make the program open it.
Breaking SkinAboveContent() {
    return [](const fs::path& file, const fs::path& content) {
        fs::copy_file(file.parent_path() / "skin.pcx", content.parent_path() / "skin.pcx",
                      fs::copy_options::overwrite_existing);
        WriteFile(file, Md2Format::WithFirstSkin(ReadFile(file), "../skin.pcx").value());
    };
}
// What a file system may hold in a file's place. A FIFO with no writer blocks a plain open for
// ever; a link to /dev/zero reads for ever; a link loop does not open; a sparse file of 30 GiB
// takes no disk but would take 30 GiB of memory.
Breaking Fifo() {
    return [](const fs::path& file, const fs::path&) {
        fs::remove(file);
#if !defined(_WIN32)
        mkfifo(file.c_str(), 0600);
#endif
    };
}
Breaking LinkTo(fs::path target) {
    return [target](const fs::path& file, const fs::path&) {
        fs::remove(file);
        fs::create_symlink(target, file);
    };
}
Breaking LinkLoop() {
    return [](const fs::path& file, const fs::path&) {
        fs::remove(file);
        fs::path other = file;
        other += ".loop";
        fs::create_symlink(other, file);
        fs::create_symlink(file, other);
    };
}
constexpr std::uintmax_t HugeBytes = std::uintmax_t{30} << 30;
Breaking Huge() {
    return [](const fs::path& file, const fs::path&) {
        fs::remove(file);
        WriteFile(file, "");
        fs::resize_file(file, HugeBytes);
    };
}

// Signature and a header claiming 1,000,000 x 1,000,000 RGBA pixels, then nothing.
std::string MillionSquarePng() {
    return PngSignature + PngHeaderChunk(1000000, 1000000, 8, PNG_COLOR_TYPE_RGB_ALPHA);
}

// --- Expected lines ------------------------------------------------------------------------------

ExpectedLine WithPath(ConsoleLine line) {
    return {line, {"{path}"}};
}

ExpectedLine TooLarge() {
    return {ConsoleLine::FileTooLarge,
            {"{path}", std::to_string(HugeBytes), std::to_string(FileBytes::MaxBytes)}};
}

// What start-up prints for a good pair of shaders: three empty logs each.
std::vector<ExpectedLine> ShaderLogs(const std::string& vertex = "",
                                     const std::string& fragment = "",
                                     const std::string& program = "") {
    return {{ConsoleLine::VertexShaderLog, {vertex}},
            {ConsoleLine::FragmentShaderLog, {fragment}},
            {ConsoleLine::ProgramLog, {program}}};
}

// The whole start-up's lines: the scene shader's, the screen shader's, then the loads'.
std::vector<ExpectedLine> StartUpPrints(std::vector<ExpectedLine> loads,
                                        std::vector<ExpectedLine> sceneShader = ShaderLogs(),
                                        std::vector<ExpectedLine> screenShader = ShaderLogs()) {
    std::vector<ExpectedLine> all = std::move(sceneShader);
    all.insert(all.end(), screenShader.begin(), screenShader.end());
    all.insert(all.end(), loads.begin(), loads.end());
    return all;
}

ExpectedLine ShaderUnreadable(const std::string& program, const std::string& stage) {
    return {ConsoleLine::ShaderSourceUnreadable, {"{content}shaders/" + program + stage, program}};
}

// An OBJ file's one skipped line; where it is depends on the generated mesh.
ExpectedLine ObjSkipped(ObjSkip reason) {
    return {ConsoleLine::ObjLineSkipped, {"{path}", "{number}", ObjFile::Describe(reason)}};
}

// --- The table -----------------------------------------------------------------------------------

constexpr unsigned Everywhere = GlMatrix | Program | Windows;

// Nothing printed for the file at all.
const std::optional<std::vector<ExpectedLine>> Silent = std::vector<ExpectedLine>{};

struct Way {
    std::string name;
    Breaking breakIt;
    // What loading it prints; none given: the kind's line for a file it cannot read.
    std::optional<std::vector<ExpectedLine>> loads = std::nullopt;
    Outcome outcome = Outcome::Unusable;
    unsigned layers = GlMatrix;
    bool posixOnly = false;
};

struct Kind {
    std::string name;
    std::string asset;
    ConsoleLine unreadable;
    std::vector<Way> ways;
};

// What a file system may hold in a file's place, told like a file that cannot be read, or by its
// size. The arguments are the layers beyond the GL matrix that run each.
std::vector<Way> FileSystemWays(unsigned fifo, unsigned zero, unsigned loop, unsigned huge) {
    return {
        {"fifo", Fifo(), std::nullopt, Outcome::Unusable, GlMatrix | fifo, true},
        {"link-to-dev-zero", LinkTo("/dev/zero"), std::nullopt, Outcome::Unusable, GlMatrix | zero,
         true},
        {"link-loop", LinkLoop(), std::nullopt, Outcome::Unusable, GlMatrix | loop, true},
        {"30-gib-sparse", Huge(), std::vector{TooLarge()}, Outcome::Unusable, GlMatrix | huge},
    };
}

std::vector<Way> Joined(std::vector<Way> ways, const std::vector<Way>& more) {
    ways.insert(ways.end(), more.begin(), more.end());
    return ways;
}

// An empty OBJ reads: it has no faces. Noise holds no line of the subset's kinds. A file cut
// inside a face loses that face and says so; the faces before it still draw.
Kind ObjKind() {
    return {"obj", LevelMesh, ConsoleLine::ModelFileNotFound,
            Joined({{"missing", Remove()},
                    {"directory", Directory()},
                    {"empty", Replace(""), Silent},
                    {"noise", Noise(), Silent},
                    {"cut-in-half", Half(), std::vector{ObjSkipped(ObjSkip::CornerForm)},
                     Outcome::Usable},
                    {"face-index-past-the-end", Append("f 1/1/1 2/2/2 99999/1/1\n"),
                     std::vector{ObjSkipped(ObjSkip::IndexPastEnd)}, Outcome::Usable}},
                   FileSystemWays(Program, 0, 0, 0))};
}

Kind PngKind() {
    return {"png", LevelTexture, ConsoleLine::PngFileUnreadable,
            Joined({{"missing", Remove(), std::nullopt, Outcome::Unusable, Everywhere},
                    {"directory", Directory()},
                    {"empty", Replace(""), std::vector{WithPath(ConsoleLine::PngNotValid)}},
                    {"noise", Noise(), std::vector{WithPath(ConsoleLine::PngNotValid)}},
                    {"cut-in-half", Half(), std::vector{WithPath(ConsoleLine::PngLibPngFailed)}},
                    {"a-million-pixels-square", Replace(MillionSquarePng()),
                     std::vector{WithPath(ConsoleLine::PngLibPngFailed)}}},
                   FileSystemWays(0, 0, Program, 0))};
}

Kind Md2Kind() {
    return {"md2", Tank, ConsoleLine::ModelFileNotFound,
            Joined({{"missing", Remove(), std::nullopt, Outcome::Unusable, GlMatrix | Browser},
                    {"directory", Directory()},
                    {"empty", Replace(""), std::vector{WithPath(ConsoleLine::Md2NotValid)}},
                    {"noise", Noise(), std::vector{WithPath(ConsoleLine::Md2NotValid)}},
                    {"cut-in-half", Half(),
                     std::vector{WithPath(ConsoleLine::Md2FrameBlockOutsideFile)}},
                    {"triangle-count-huge", Md2Field(&Md2Format::Header::triangleCount, 0x7FFFFFFF),
                     std::vector{WithPath(ConsoleLine::Md2TriangleBlockOutsideFile)},
                     Outcome::Unusable, GlMatrix | Browser},
                    // The model draws, untextured.
                    {"skin-above-content", SkinAboveContent(),
                     std::vector{ExpectedLine{ConsoleLine::Md2SkinOutsideContent,
                                              {"{path}", "../skin.pcx"}}},
                     Outcome::Usable, Everywhere}},
                   FileSystemWays(0, Program, 0, 0))};
}

Kind PcxKind() {
    return {
        "pcx", TankSkin, ConsoleLine::PcxFileUnreadable,
        Joined({{"missing", Remove()},
                {"directory", Directory()},
                {"empty", Replace(""), std::vector{WithPath(ConsoleLine::PcxHeaderTruncated)}},
                {"noise", Noise(), std::vector{WithPath(ConsoleLine::PcxYmaxBelowYmin)}},
                {"cut-in-half", Half(), std::vector{WithPath(ConsoleLine::PcxScanLinesTruncated)}},
                {"xmin-past-xmax", PcxField(&PcxFormat::Header::xmin, std::uint16_t{300}),
                 std::vector{WithPath(ConsoleLine::PcxXmaxBelowXmin)}}},
               FileSystemWays(0, 0, 0, Program | Windows))};
}

// Every way of every kind of content file, named "<kind>-<way>".
void AddFileCases(std::vector<Case>& cases) {
    for (const Kind& kind : {ObjKind(), PngKind(), Md2Kind(), PcxKind()}) {
        for (const Way& way : kind.ways) {
            cases.push_back(
                {kind.name + "-" + way.name, kind.asset, way.breakIt,
                 StartUpPrints(way.loads.value_or(std::vector{WithPath(kind.unreadable)})),
                 way.outcome, way.layers, way.posixOnly});
        }
    }
}

// A source that cannot be read leaves its program empty; the other shader still builds. Broken
// sources compile with errors; the logs say so and the program goes on.
void AddShaderCases(std::vector<Case>& cases) {
    const auto shader = [&](const std::string& name, const std::string& asset, Breaking breakIt,
                            std::vector<ExpectedLine> printed, unsigned layers = GlMatrix,
                            bool posixOnly = false) {
        cases.push_back({"shader-" + name, asset, std::move(breakIt), std::move(printed),
                         Outcome::Unusable, layers, posixOnly});
    };
    const std::string sceneFragment = "shaders/fullbright.fs";
    const ExpectedLine sceneFragmentUnreadable = ShaderUnreadable("fullbright", ".fs");
    shader("missing", sceneFragment, Remove(), StartUpPrints({}, {sceneFragmentUnreadable}));
    shader("directory", "shaders/flat.vs", Directory(),
           StartUpPrints({}, ShaderLogs(), {ShaderUnreadable("flat", ".vs")}));
    for (const Way& way : FileSystemWays(0, 0, 0, Program | Windows)) {
        shader(way.name, sceneFragment, way.breakIt,
               StartUpPrints({}, way.loads.value_or(std::vector{sceneFragmentUnreadable})),
               way.layers, way.posixOnly);
    }
    shader("empty", "shaders/fullbright.vs", Replace(""),
           StartUpPrints({}, ShaderLogs("{error}", "", "{error}")));
    shader("noise", "shaders/flat.fs", Noise(),
           StartUpPrints({}, ShaderLogs(), ShaderLogs("", "{error}", "{error}")));
    shader("cut-short", sceneFragment, CutTo(40),
           StartUpPrints({}, ShaderLogs("", "{error}", "{error}")));
    // Both stages compile, but the fragment stage has no main: the link fails.
    shader("without-main", "shaders/flat.fs",
           Replace("#version 330 core\nout vec4 colour;\nvoid notMain() { colour = vec4(1.0); }\n"),
           StartUpPrints({}, ShaderLogs(), ShaderLogs("", "", "{error}")));
}

// Without Content the four shader files cannot be read, so both programs stay empty, and each of
// the four models reports its file; the program still runs until Escape.
Case ContentFolderMissing() {
    std::vector<ExpectedLine> printed = {
        ShaderUnreadable("fullbright", ".vs"), ShaderUnreadable("fullbright", ".fs"),
        ShaderUnreadable("flat", ".vs"), ShaderUnreadable("flat", ".fs")};
    for (const SceneModel& files : SceneFiles::Models) {
        printed.push_back({ConsoleLine::ModelFileNotFound, {"{content}" + std::string(files.model)}});
    }
    return {"content-folder-missing", "", Remove(), printed, Outcome::Unusable, Everywhere};
}

std::vector<Case> Build() {
    std::vector<Case> cases;
    AddFileCases(cases);
    AddShaderCases(cases);
    cases.push_back(ContentFolderMissing());
    return cases;
}

std::string Replaced(std::string text, const std::string& token, const std::string& value) {
    for (std::size_t at = text.find(token); at != std::string::npos;
         at = text.find(token, at + value.size())) {
        text.replace(at, token.size(), value);
    }
    return text;
}

} // namespace

const std::vector<Case>& Cases() {
    static const std::vector<Case> cases = Build();
    return cases;
}

const Case* Find(const std::string& name) {
    for (const Case& c : Cases()) {
        if (c.name == name) {
            return &c;
        }
    }
    return nullptr;
}

void Break(const Case& c, const std::filesystem::path& content) {
    c.breakIt(c.asset.empty() ? content : content / c.asset, content);
}

bool LevelShows(const Case& c) {
    const bool levelBroken = c.asset == LevelMesh && c.outcome == Outcome::Unusable;
    const bool sceneProgramBroken = c.asset.starts_with("shaders/fullbright");
    return !c.asset.empty() && !levelBroken && !sceneProgramBroken;
}

bool HasExactOutput(const Case& c) {
    for (const ExpectedLine& line : c.printed) {
        for (const std::string& argument : line.arguments) {
            if (argument == "{error}" || argument == "{number}") {
                return false;
            }
        }
    }
    return true;
}

std::string Substituted(const std::string& argument, const Case& c,
                        const std::string& contentPrefix) {
    return Replaced(Replaced(argument, "{path}", contentPrefix + c.asset), "{content}",
                    contentPrefix);
}

std::string ExpectedOutput(const Case& c, const std::string& contentPrefix) {
    std::string output;
    for (const ExpectedLine& line : c.printed) {
        std::vector<std::string> arguments;
        for (const std::string& argument : line.arguments) {
            arguments.push_back(Substituted(argument, c, contentPrefix));
        }
        const std::vector<std::string_view> views(arguments.begin(), arguments.end());
        output += FormatLine(line.line, views);
    }
    return output;
}

} // namespace badcontent
