// contenttool: what the test scripts do with pictures and the bad-content table, in the program's
// own terms, so that no script keeps a copy of either. Pictures are compared through the one
// comparer the reference-picture test uses (pictures/Pictures.h), within a tolerance named by its
// preset there; content is broken, and the output start-up owes for it told, from the one
// bad-content table (badcontent/BadContent.h).
//
//   contenttool picture compare <a.png> <b.png> --preset NAME [--leave-out X,Y,W,H]
//       compares within a tolerance preset of Pictures.h (same-scene, noise, ...); prints
//       "compared=... differing=... beyond=... largest=..." (pixels or the preset's blocks, and
//       8-bit levels) and the preset's "levels=... block=... share=..."; exits 0 when the
//       pictures pass, 1 when they do not
//   contenttool picture mostly-scene <file.png>  the share of the picture, in percent (rounded),
//                                                that is the scene's clear colour; exits 0 when
//                                                the picture is mostly scene, 1 when it is not
//   contenttool picture mean <file.png> X,Y,W,H  the mean colour of a rectangle, as "r g b"
//   contenttool window-size                      the program's window, as "width height"
//   contenttool bad-content list <layer>         the names of the cases the layer runs (program,
//                                                windows or browser), one a line
//   contenttool bad-content break <case> <Content folder>
//                                                breaks a copy of the content as the case says
//   contenttool bad-content output <case> <Content folder as the program spells it>
//                                                the bytes start-up must write
//   contenttool bad-content level-shows <case>   "yes" when most of the picture must be scene
//
// Exits 2 on a wrong command line, 1 when a file cannot be read or written.

#include "badcontent/BadContent.h"
#include "pictures/Pictures.h"
#include "render/Renderer.h"

#include <array>
#include <charconv>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: contenttool picture compare <a.png> <b.png> --preset NAME"
                 " [--leave-out X,Y,W,H]\n"
                 "       contenttool picture mostly-scene <file.png>\n"
                 "       contenttool picture mean <file.png> X,Y,W,H\n"
                 "       contenttool window-size\n"
                 "       contenttool bad-content list program|windows|browser\n"
                 "       contenttool bad-content break <case> <Content folder>\n"
                 "       contenttool bad-content output <case> <Content folder as spelled>\n"
                 "       contenttool bad-content level-shows <case>\n"
                 "Presets:");
    for (const PictureTolerance& preset : PictureTolerances) {
        std::fprintf(stderr, " %.*s", static_cast<int>(preset.name.size()), preset.name.data());
    }
    std::fprintf(stderr, "\n");
    return 2;
}

int Fail(const std::string& why) {
    std::fprintf(stderr, "contenttool: %s\n", why.c_str());
    return 1;
}

// A whole decimal number, all of `text`.
template <typename Number> bool ParseNumber(std::string_view text, Number& number) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

// "X,Y,W,H".
bool ParseRect(std::string_view text, PixelRect& rect) {
    int* const fields[] = {&rect.x, &rect.y, &rect.width, &rect.height};
    for (int* field : fields) {
        const std::size_t comma = text.find(',');
        if (!ParseNumber(text.substr(0, comma), *field)) {
            return false;
        }
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
        if (comma == std::string_view::npos && field != fields[3]) {
            return false;
        }
    }
    return text.empty();
}

std::optional<Picture> Read(const char* path) {
    std::optional<Picture> picture = ReadPicture(path);
    if (!picture) {
        std::fprintf(stderr, "contenttool: %s is not an RGB or RGBA PNG file\n", path);
    }
    return picture;
}

int ComparePictures(int argc, char** argv) {
    std::optional<PictureTolerance> tolerance;
    std::optional<PixelRect> leftOut;
    for (int i = 2; i + 1 < argc; i += 2) {
        const std::string_view option = argv[i];
        PixelRect rect;
        if (option == "--preset" && FindPictureTolerance(argv[i + 1])) {
            tolerance = FindPictureTolerance(argv[i + 1]);
        } else if (option == "--leave-out" && ParseRect(argv[i + 1], rect)) {
            leftOut = rect;
        } else {
            return Usage();
        }
    }
    if (!tolerance) {
        return Usage();
    }
    const std::optional<Picture> a = Read(argv[0]);
    const std::optional<Picture> b = Read(argv[1]);
    if (!a || !b) {
        return 1;
    }
    const std::optional<PictureDifference> difference = Compare(*a, *b, *tolerance, leftOut);
    if (!difference) {
        return Fail(std::string("the pictures differ in size: ") + argv[0] + ", " + argv[1]);
    }
    std::printf("compared=%zu differing=%zu beyond=%zu largest=%d levels=%d block=%d share=%g\n",
                difference->compared, difference->differing, difference->beyond,
                difference->largest, tolerance->levels, tolerance->block, tolerance->share);
    return difference->passes ? 0 : 1;
}

int PictureCommand(int argc, char** argv) {
    const std::string_view command = argv[0];
    if (command == "compare" && argc >= 3 && argc % 2 == 1) {
        return ComparePictures(argc - 1, argv + 1);
    }
    if (command == "mostly-scene" && argc == 2) {
        const std::optional<Picture> picture = Read(argv[1]);
        if (!picture) {
            return 1;
        }
        const double clear = ClearShare(*picture);
        std::printf("%d\n", static_cast<int>(clear * 100.0 + 0.5));
        return clear < MostlySceneClearShare ? 0 : 1;
    }
    PixelRect rect;
    if (command == "mean" && argc == 3 && ParseRect(argv[2], rect)) {
        const std::optional<Picture> picture = Read(argv[1]);
        if (!picture) {
            return 1;
        }
        const std::array<int, 3> mean = MeanColour(*picture, rect);
        std::printf("%d %d %d\n", mean[0], mean[1], mean[2]);
        return 0;
    }
    return Usage();
}

int BadContentCommand(int argc, char** argv) {
    const std::string_view command = argv[0];
    if (command == "list" && argc == 2) {
        const std::string_view layerName = argv[1];
        const badcontent::Layer layer = layerName == "program"   ? badcontent::Program
                                        : layerName == "windows" ? badcontent::Windows
                                        : layerName == "browser" ? badcontent::Browser
                                                                 : badcontent::Layer{};
        if (layer == badcontent::Layer{}) {
            return Usage();
        }
        for (const badcontent::Case& c : badcontent::Cases()) {
            if ((c.layers & layer) != 0) {
                std::printf("%s\n", c.name.c_str());
            }
        }
        return 0;
    }
    const badcontent::Case* c = argc >= 2 ? badcontent::Find(argv[1]) : nullptr;
    if (c == nullptr) {
        return argc >= 2 ? Fail(std::string("no bad-content case ") + argv[1]) : Usage();
    }
    if (command == "break" && argc == 3) {
        badcontent::Break(*c, argv[2]);
        return 0;
    }
    if (command == "output" && argc == 3) {
        if (!badcontent::HasExactOutput(*c)) {
            return Fail(c->name + " prints driver logs or numbers that only the GL matrix matches");
        }
        const std::string output = badcontent::ExpectedOutput(*c, argv[2]);
        std::fwrite(output.data(), 1, output.size(), stdout);
        return 0;
    }
    if (command == "level-shows" && argc == 2) {
        std::printf("%s\n", badcontent::LevelShows(*c) ? "yes" : "no");
        return 0;
    }
    return Usage();
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::string_view(argv[1]) == "window-size") {
        std::printf("%d %d\n", Renderer::Width, Renderer::Height);
        return 0;
    }
    if (argc >= 3 && std::string_view(argv[1]) == "picture") {
        return PictureCommand(argc - 2, argv + 2);
    }
    if (argc >= 3 && std::string_view(argv[1]) == "bad-content") {
        return BadContentCommand(argc - 2, argv + 2);
    }
    return Usage();
}
