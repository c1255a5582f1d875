// contenttool: what the test scripts do with content files and pictures, in the program's own
// terms. It changes content files in place through the same format declarations the decoders read,
// so that no script spells an offset, and it compares pictures through the one comparer the
// reference-picture test uses (pictures/Pictures.h).
//
//   contenttool md2 set <field> <value> <file>   one int32 header field, by its name in Md2Format
//                                                (triangleCount, skinOffset, ...)
//   contenttool md2 set skin <name> <file>       the first skin name (the file must have a skin)
//   contenttool picture compare <a.png> <b.png> [--tolerance N] [--shrink N] [--leave-out X,Y,W,H]
//       prints "compared=... differing=... beyond=... largest=..." (pixels, and 8-bit levels);
//       exits 0 when no pixel is beyond the tolerance (default 0), 1 when one is
//   contenttool picture clear <file.png>         the share of the picture, in percent (rounded),
//                                                that is the scene's clear colour
//   contenttool picture mean <file.png> X,Y,W,H  the mean colour of a rectangle, as "r g b"
//   contenttool bad-content list <layer>         the names of the cases the layer runs (program,
//                                                windows or browser), one a line
//   contenttool bad-content break <case> <Content folder>
//                                                breaks a copy of the content as the case says
//   contenttool bad-content output <case> <Content folder as the program spells it>
//                                                the bytes start-up must write
//   contenttool bad-content level-shows <case>   "yes" when most of the picture must be scene
//
// Exits 2 on a wrong command line, 1 when a file cannot be read or written.

#include "assets/Md2Format.h"
#include "badcontent/BadContent.h"
#include "pictures/Pictures.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: contenttool md2 set <field> <value> <file>\n"
                 "       contenttool md2 set skin <name> <file>\n"
                 "       contenttool picture compare <a.png> <b.png> [--tolerance N] [--shrink N]"
                 " [--leave-out X,Y,W,H]\n"
                 "       contenttool picture clear <file.png>\n"
                 "       contenttool picture mean <file.png> X,Y,W,H\n"
                 "       contenttool bad-content list program|windows|browser\n"
                 "       contenttool bad-content break <case> <Content folder>\n"
                 "       contenttool bad-content output <case> <Content folder as spelled>\n"
                 "       contenttool bad-content level-shows <case>\n"
                 "MD2 fields:");
    for (const auto& [name, field] : Md2Format::NumberFields) {
        std::fprintf(stderr, " %.*s", static_cast<int>(name.size()), name.data());
    }
    std::fprintf(stderr, "\n");
    return 2;
}

int Fail(const std::string& why) {
    std::fprintf(stderr, "contenttool: %s\n", why.c_str());
    return 1;
}

bool ReadFile(const std::string& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
    return !in.bad() && in.is_open();
}

bool WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// A whole decimal number, all of `text`.
template <typename Number> bool ParseNumber(std::string_view text, Number& number) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

int SetMd2(std::string_view field, std::string_view value, const std::string& path) {
    std::string file;
    if (!ReadFile(path, file)) {
        return Fail("cannot read " + path);
    }
    std::optional<Md2Format::Header> header = Md2Format::ReadHeader(file);
    if (!header) {
        return Fail(path + " is shorter than an MD2 header");
    }
    if (field == "skin") {
        if (header->skinCount < 1 || header->skinOffset < 0 ||
            static_cast<std::uint64_t>(header->skinOffset) + Md2Format::SkinNameSize >
                file.size()) {
            return Fail(path + " has no skin name to set");
        }
        if (value.size() >= Md2Format::SkinNameSize) {
            return Fail("a skin name holds at most 63 bytes");
        }
        std::string name(value);
        name.resize(Md2Format::SkinNameSize, '\0');
        file.replace(static_cast<std::size_t>(header->skinOffset), name.size(), name);
        return WriteFile(path, file) ? 0 : Fail("cannot write " + path);
    }
    for (const auto& [name, member] : Md2Format::NumberFields) {
        if (name != field) {
            continue;
        }
        std::int32_t number = 0;
        const auto [end, error] =
            std::from_chars(value.data(), value.data() + value.size(), number);
        if (error != std::errc() || end != value.data() + value.size()) {
            return Fail("not a 32-bit signed number: " + std::string(value));
        }
        (*header).*member = number;
        const auto bytes = Md2Format::WriteHeader(*header);
        file.replace(0, bytes.size(), reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return WriteFile(path, file) ? 0 : Fail("cannot write " + path);
    }
    return Usage();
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
    int tolerance = 0;
    int shrink = 1;
    std::optional<PixelRect> leftOut;
    for (int i = 2; i + 1 < argc; i += 2) {
        const std::string_view option = argv[i];
        PixelRect rect;
        const bool understood =
            (option == "--tolerance" && ParseNumber(argv[i + 1], tolerance) && tolerance >= 0) ||
            (option == "--shrink" && ParseNumber(argv[i + 1], shrink) && shrink >= 1) ||
            (option == "--leave-out" && ParseRect(argv[i + 1], rect));
        if (!understood) {
            return Usage();
        }
        if (option == "--leave-out") {
            leftOut = rect;
        }
    }
    std::optional<Picture> a = Read(argv[0]);
    std::optional<Picture> b = Read(argv[1]);
    if (!a || !b) {
        return 1;
    }
    if (shrink > 1) {
        a = Shrunk(*a, shrink);
        b = Shrunk(*b, shrink);
        if (leftOut) {
            leftOut = PixelRect{leftOut->x / shrink, leftOut->y / shrink,
                                (leftOut->width + shrink - 1) / shrink,
                                (leftOut->height + shrink - 1) / shrink};
        }
    }
    const std::optional<PictureDifference> difference = Compare(*a, *b, tolerance, leftOut);
    if (!difference) {
        return Fail(std::string("the pictures differ in size: ") + argv[0] + ", " + argv[1]);
    }
    std::printf("compared=%zu differing=%zu beyond=%zu largest=%d\n", difference->compared,
                difference->differing, difference->beyond, difference->largest);
    return difference->beyond == 0 ? 0 : 1;
}

int PictureCommand(int argc, char** argv) {
    const std::string_view command = argv[0];
    if (command == "compare" && argc >= 3 && argc % 2 == 1) {
        return ComparePictures(argc - 1, argv + 1);
    }
    if (command == "clear" && argc == 2) {
        const std::optional<Picture> picture = Read(argv[1]);
        if (!picture) {
            return 1;
        }
        std::printf("%d\n", static_cast<int>(ClearShare(*picture) * 100.0 + 0.5));
        return 0;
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
    if (argc == 6 && std::string_view(argv[1]) == "md2" && std::string_view(argv[2]) == "set") {
        return SetMd2(argv[3], argv[4], argv[5]);
    }
    if (argc >= 3 && std::string_view(argv[1]) == "picture") {
        return PictureCommand(argc - 2, argv + 2);
    }
    if (argc >= 3 && std::string_view(argv[1]) == "bad-content") {
        return BadContentCommand(argc - 2, argv + 2);
    }
    return Usage();
}
