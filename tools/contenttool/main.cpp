// contenttool: changes content files in place for the scripts that test what the program makes of
// them, through the same format declarations the decoders read, so that no script spells an
// offset.
//
//   contenttool md2 set <field> <value> <file>   one int32 header field, by its name in Md2Format
//                                                (triangleCount, skinOffset, ...)
//   contenttool md2 set skin <name> <file>       the first skin name (the file must have a skin)
//
// Exits 0 when the file was changed, 1 when it could not be, 2 on a wrong command line.

#include "assets/Md2Format.h"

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
    std::fprintf(stderr, "usage: contenttool md2 set <field> <value> <file>\n"
                         "       contenttool md2 set skin <name> <file>\n"
                         "fields:");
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

} // namespace

int main(int argc, char** argv) {
    if (argc == 6 && std::string_view(argv[1]) == "md2" && std::string_view(argv[2]) == "set") {
        return SetMd2(argv[3], argv[4], argv[5]);
    }
    return Usage();
}
