#include "assets/PcxFormat.h"

#include "assets/LittleEndian.h"

#include <cstring>
#include <type_traits>

namespace {

using Header = PcxFormat::Header;
static_assert(std::is_trivially_copyable_v<Header>);

// The struct lies exactly as the file does (see the static_asserts in the header), so its bytes
// are the file's bytes; only the 16-bit fields then need the file's byte order, which on a
// little-endian host they already have.
constexpr std::uint16_t Header::*Words[] = {
    &Header::xmin,
    &Header::ymin,
    &Header::xmax,
    &Header::ymax,
    &Header::horizontalResolution,
    &Header::verticalResolution,
    &Header::bytesPerLine,
    &Header::paletteType,
    &Header::horizontalScreenSize,
    &Header::verticalScreenSize,
};

} // namespace

std::optional<PcxFormat::Header> PcxFormat::ReadHeader(std::string_view file) {
    if (file.size() < HeaderSize) {
        return std::nullopt;
    }
    Header header;
    std::memcpy(&header, file.data(), HeaderSize);
    for (const auto word : Words) {
        header.*word = ReadLe16(reinterpret_cast<const std::uint8_t*>(&(header.*word)));
    }
    return header;
}

std::array<std::uint8_t, PcxFormat::HeaderSize> PcxFormat::WriteHeader(const Header& header) {
    std::array<std::uint8_t, HeaderSize> bytes;
    std::memcpy(bytes.data(), &header, HeaderSize);
    for (const auto word : Words) {
        const auto offset =
            static_cast<std::size_t>(reinterpret_cast<const unsigned char*>(&(header.*word)) -
                                     reinterpret_cast<const unsigned char*>(&header));
        WriteLe16(bytes.data() + offset, header.*word);
    }
    return bytes;
}
