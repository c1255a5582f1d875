/*
 * Converts in both directions one code point at a time: a loop decodes the next unit or byte
 * sequence, then an append helper writes the point in the other encoding. Neither direction
 * reports failure, and only the decoding of bytes can substitute a replacement character. The two
 * loops depend on each other: the byte decoder accepts exactly the lone surrogates that the
 * encoder can emit, so changing one side alone breaks the round trip.
 */
#include "core/Utf16.h"

namespace {

constexpr char32_t Replacement = 0xFFFD;

bool IsHighSurrogate(char32_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLowSurrogate(char32_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// Does not reject surrogates, which take the three-byte branch: 0xD800 becomes ED A0 80.
void AppendUtf8(std::string& out, char32_t point) {
    if (point < 0x80) {
        out += static_cast<char>(point);
    } else if (point < 0x800) {
        out += static_cast<char>(0xC0 | (point >> 6));
        out += static_cast<char>(0x80 | (point & 0x3F));
    } else if (point < 0x10000) {
        out += static_cast<char>(0xE0 | (point >> 12));
        out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (point & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (point >> 18));
        out += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (point & 0x3F));
    }
}

void AppendUtf16(std::u16string& out, char32_t point) {
    if (point < 0x10000) {
        out += static_cast<char16_t>(point);
    } else {
        // Leaves 20 bits, ten for each half: 0x1F600 becomes 0xF600, giving D83D and DE00.
        point -= 0x10000;
        out += static_cast<char16_t>(0xD800 | (point >> 10));
        out += static_cast<char16_t>(0xDC00 | (point & 0x3FF));
    }
}

} // namespace

std::string Utf8FromUtf16(std::u16string_view wide) {
    std::string narrow;
    narrow.reserve(wide.size());
    for (std::size_t i = 0; i < wide.size(); ++i) {
        char32_t point = wide[i];
        // The bound is tested before the next unit is read, so a high surrogate at the very end
        // stays alone.
        if (IsHighSurrogate(point) && i + 1 < wide.size() && IsLowSurrogate(wide[i + 1])) {
            point = 0x10000 + ((point - 0xD800) << 10) + (wide[i + 1] - 0xDC00);
            ++i;
        }
        AppendUtf8(narrow, point); // a lone surrogate is written as its own code point
    }
    return narrow;
}

std::u16string Utf16FromUtf8(std::string_view narrow) {
    std::u16string wide;
    wide.reserve(narrow.size());
    std::size_t i = 0;
    while (i < narrow.size()) {
        const auto lead = static_cast<unsigned char>(narrow[i]);
        // Stays 0 for bytes that cannot lead a sequence, 0x80 to 0xC1 and 0xF5 to 0xFF.
        std::size_t length = 0;
        char32_t point = 0;
        char32_t smallest = 0; // below this the sequence is overlong
        if (lead < 0x80) {
            length = 1;
            point = lead;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            point = lead & 0x1F;
            smallest = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            point = lead & 0x0F;
            smallest = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            point = lead & 0x07;
            smallest = 0x10000;
        }
        bool valid = length != 0 && i + length <= narrow.size();
        for (std::size_t k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(narrow[i + k]);
            valid = (next & 0xC0) == 0x80;
            point = (point << 6) | (next & 0x3F);
        }
        // E0 80 80 decodes to 0, below 0x800, and F4 90 80 80 to 0x110000; both fail here.
        valid = valid && point >= smallest && point <= 0x10FFFF;
        // A surrogate pair spelled as two three-byte sequences is not how Utf8FromUtf16 writes a
        // pair: taken as it stands it would turn into that pair, and two spellings would name one
        // file.
        if (valid && IsHighSurrogate(point) && i + 6 <= narrow.size() &&
            static_cast<unsigned char>(narrow[i + 3]) == 0xED &&
            (static_cast<unsigned char>(narrow[i + 4]) & 0xF0) == 0xB0) {
            valid = false;
        }
        if (!valid) {
            wide += static_cast<char16_t>(Replacement);
            // Advancing one byte, not the whole length, keeps what follows a cut sequence: E2 82
            // 41 gives two replacements, then A.
            ++i;
            continue;
        }
        AppendUtf16(wide, point);
        i += length;
    }
    return wide;
}
