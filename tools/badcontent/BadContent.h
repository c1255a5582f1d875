#pragma once
// The one table of bad content: for each file the program reads and each way a user's copy or a
// file system can break it, what start-up must print. Every layer that starts the program on
// broken content reads its cases from here and runs the ones only it can show:
//   the GL matrix (tests/robustness/BadContentGlTest.cpp), in the test process: every case, with
//     the lines, what became of each asset, the picture and Escape;
//   the Linux program (tests/e2e/bad_content.sh): what needs a real process and the real
//     executable's folder, the exact bytes it writes and its exit code;
//   the Windows program under Wine (the same script): the Windows file functions and paths;
//   the browser (scripts/test-web.sh): the browser's file system and the wasm decoders.
// Scripts reach it through tools/contenttool ("bad-content list|break|output|level-shows").

#include "core/Console.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace badcontent {

enum Layer : unsigned {
    GlMatrix = 1u << 0,
    Program = 1u << 1, // the Linux program
    Windows = 1u << 2, // the Windows program, under Wine
    Browser = 1u << 3,
};

// A line start-up must print. In its arguments "{content}" stands for the Content directory with
// the separator after it and "{path}" for the broken file's full path, both as the program spells
// them ("/game/Content/models/level/0.obj", "Z:\game\Content\models/level/0.obj"); "{error}"
// for a driver's log that reports an error (its wording is the driver's) and "{number}" for any
// decimal number. Only the GL matrix matches the last two.
struct ExpectedLine {
    ConsoleLine line;
    std::vector<std::string> arguments;
};

// What becomes of the broken asset.
enum class Outcome {
    Usable,   // a model with triangles to draw, or a texture with an image
    Unusable, // a model with nothing to draw, a texture without an image, a program left empty
};

struct Case {
    std::string name;  // unique; letters, digits and '-' only
    std::string asset; // relative to Content/; empty for the whole folder
    // Puts the broken file (or folder) in place of the good `file` of the Content folder `content`.
    std::function<void(const std::filesystem::path& file, const std::filesystem::path& content)>
        breakIt;
    std::vector<ExpectedLine> printed; // every line of start-up, in order
    Outcome outcome;
    unsigned layers;
    // Only a POSIX file system can hold it (a FIFO, a symbolic link): not put before the Windows
    // program, whatever layer runs it.
    bool posixOnly = false;
};

// Every case, in a fixed order.
const std::vector<Case>& Cases();
// The case of that name, or null.
const Case* Find(const std::string& name);

// Breaks a copy of the content: `content` is the Content folder of the copy.
void Break(const Case& c, const std::filesystem::path& content);

// Whether the level shows through the scene's program, so that most of the picture is scene.
bool LevelShows(const Case& c);

// Whether the expected lines hold only exact arguments, so that the bytes can be compared.
bool HasExactOutput(const Case& c);
// The bytes start-up writes, given the Content folder as the program spells it with the separator
// after it ("/game/Content/", "Z:\game\Content\").
std::string ExpectedOutput(const Case& c, const std::string& contentPrefix);

// An expected argument with {path} and {content} put in.
std::string Substituted(const std::string& argument, const Case& c,
                        const std::string& contentPrefix);

} // namespace badcontent
