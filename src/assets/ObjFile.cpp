#include "assets/ObjFile.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>
#include <system_error>

namespace {

// The white space of the classic locale, which is what stream extraction skips.
bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

enum class LineKind { Position, TexCoord, Face, Other };

LineKind Classify(const char* line, const char* end) {
    if (end - line < 2) {
        return LineKind::Other;
    }
    if (line[0] == 'v') {
        if (line[1] == ' ') {
            return LineKind::Position;
        }
        // "vn" lines, like every other tag, contribute nothing.
        return line[1] == 't' ? LineKind::TexCoord : LineKind::Other;
    }
    return line[0] == 'f' && line[1] == ' ' ? LineKind::Face : LineKind::Other;
}

// Calls visit(lineNumber, begin, end) for every line; a CR right before the LF is cut off.
template <typename Visit> void ForEachLine(std::string_view bytes, Visit&& visit) {
    const char* cursor = bytes.data();
    const char* const end = cursor + bytes.size();
    std::size_t number = 0;
    while (cursor < end) {
        const auto* lf = static_cast<const char*>(std::memchr(cursor, '\n', end - cursor));
        const char* lineEnd = lf != nullptr ? lf : end;
        if (lf != nullptr && lineEnd > cursor && lineEnd[-1] == '\r') {
            --lineEnd;
        }
        visit(++number, cursor, lineEnd);
        cursor = lf != nullptr ? lf + 1 : end;
    }
}

// A decimal unsigned number of at least one digit. Values beyond 32 bits saturate to one past the
// largest 32-bit value, which no list can reach; any number of digits is consumed.
bool ReadIndex(const char*& cursor, const char* end, std::uint64_t& value) {
    constexpr std::uint64_t Saturated =
        std::uint64_t{std::numeric_limits<std::uint32_t>::max()} + 1;
    const char* p = cursor;
    std::uint64_t result = 0;
    while (p < end && IsDigit(*p)) {
        if (result < Saturated) {
            result = result * 10 + static_cast<std::uint64_t>(*p - '0');
        }
        ++p;
    }
    if (p == cursor) {
        return false;
    }
    value = result < Saturated ? result : Saturated;
    cursor = p;
    return true;
}

// For a decimal that from_chars found out of float range: true when it is too small (it becomes a
// zero), false when it is too large. The decimal exponent of the first significant digit tells the
// two apart: at 0 or above the value is at least 1.
bool IsTooSmall(const char* p, const char* end) {
    constexpr std::int64_t ExponentCap = std::int64_t{1} << 40;
    if (p < end && *p == '-') {
        ++p;
    }
    const char* integer = p;
    while (p < end && IsDigit(*p)) {
        ++p;
    }
    std::int64_t lead = 0;
    bool significant = false;
    for (const char* d = integer; d < p; ++d) {
        if (*d != '0') {
            lead = (p - d) - 1;
            significant = true;
            break;
        }
    }
    if (p < end && *p == '.') {
        ++p;
        const char* fraction = p;
        while (p < end && IsDigit(*p)) {
            if (!significant && *p != '0') {
                lead = -((p - fraction) + 1);
                significant = true;
            }
            ++p;
        }
    }
    std::int64_t exponent = 0;
    if (p < end && (*p == 'e' || *p == 'E')) {
        ++p;
        const bool negative = p < end && *p == '-';
        if (p < end && (*p == '+' || *p == '-')) {
            ++p;
        }
        for (; p < end && IsDigit(*p); ++p) {
            if (exponent < ExponentCap) {
                exponent = exponent * 10 + (*p - '0');
            }
        }
        if (negative) {
            exponent = -exponent;
        }
    }
    return lead + exponent < 0;
}

struct Face {
    std::uint32_t position[3];
    std::uint32_t texCoord[3];
    std::size_t line;
};

} // namespace

const char* ObjFile::Describe(ObjSkip reason) {
    switch (reason) {
#define DONT_CRASH_OBJ_SKIP_TEXT(name, text)                                                       \
    case ObjSkip::name:                                                                            \
        return text;
        DONT_CRASH_OBJ_SKIPS(DONT_CRASH_OBJ_SKIP_TEXT)
#undef DONT_CRASH_OBJ_SKIP_TEXT
    }
    return "";
}

bool ObjFile::ExtractFloat(const char*& cursor, const char* end, float& value) {
    const char* p = cursor;
    while (p < end && IsSpace(*p)) {
        ++p;
    }
    // Collect the characters the stream would collect before converting: one leading sign, digits,
    // one point before any exponent, and an exponent mark only once a digit was seen, with its own
    // optional sign. Whatever was collected must convert completely, so "1e" or "-" fail as they do
    // in the stream, although from_chars alone would take the "1" of "1e".
    const char* const token = p;
    if (p < end && (*p == '+' || *p == '-')) {
        ++p;
    }
    bool seenDigit = false;
    bool seenPoint = false;
    bool seenExponent = false;
    for (; p < end; ++p) {
        const char c = *p;
        if (IsDigit(c)) {
            seenDigit = true;
        } else if (c == '.' && !seenPoint && !seenExponent) {
            seenPoint = true;
        } else if ((c == 'e' || c == 'E') && seenDigit && !seenExponent) {
            seenExponent = true;
            if (p + 1 < end && (p[1] == '+' || p[1] == '-')) {
                ++p;
            }
        } else {
            break;
        }
    }
    const char* const tokenEnd = p;

    // from_chars takes a '-' but not a '+'.
    const char* const number = token < tokenEnd && *token == '+' ? token + 1 : token;
    float parsed = 0.0f;
    const std::from_chars_result result = std::from_chars(number, tokenEnd, parsed);
    if (result.ec == std::errc::invalid_argument || result.ptr != tokenEnd) {
        return false;
    }
    if (result.ec == std::errc::result_out_of_range) {
        // The stream fails on overflow but turns an underflow into a zero of the number's sign.
        if (!IsTooSmall(number, tokenEnd)) {
            return false;
        }
        parsed = *number == '-' ? -0.0f : 0.0f;
    }
    value = parsed;
    cursor = tokenEnd;
    return true;
}

ObjFile ObjFile::Decode(std::string_view bytes) {
    // A first pass over the line tags sizes every list exactly, so the parse below never
    // reallocates; it costs one memchr per line.
    std::size_t positionLines = 0;
    std::size_t texCoordLines = 0;
    std::size_t faceLines = 0;
    ForEachLine(bytes, [&](std::size_t, const char* line, const char* end) {
        switch (Classify(line, end)) {
        case LineKind::Position:
            ++positionLines;
            break;
        case LineKind::TexCoord:
            ++texCoordLines;
            break;
        case LineKind::Face:
            ++faceLines;
            break;
        case LineKind::Other:
            break;
        }
    });

    ObjFile file;
    std::vector<float> positions;
    std::vector<float> texCoords;
    std::vector<Face> faces;
    positions.reserve(positionLines * 3);
    texCoords.reserve(texCoordLines * 2);
    faces.reserve(faceLines);

    ForEachLine(bytes, [&](std::size_t number, const char* line, const char* end) {
        switch (Classify(line, end)) {
        case LineKind::Position: {
            const char* p = line + 2;
            float x = 0.0f;
            float y = 0.0f;
            float z = 0.0f;
            if (ExtractFloat(p, end, x) && ExtractFloat(p, end, y) && ExtractFloat(p, end, z)) {
                positions.insert(positions.end(), {x, y, z});
            } else {
                file.skipped.push_back({number, ObjSkip::PositionNumbers});
            }
            break;
        }
        case LineKind::TexCoord: {
            // The numbers start after the first three characters, whatever the third one is.
            const char* p = end - line >= 3 ? line + 3 : end;
            float u = 0.0f;
            float v = 0.0f;
            if (ExtractFloat(p, end, u) && ExtractFloat(p, end, v)) {
                texCoords.insert(texCoords.end(), {u, v}); // v is not flipped
            } else {
                file.skipped.push_back({number, ObjSkip::TexCoordNumbers});
            }
            break;
        }
        case LineKind::Face: {
            Face face{{}, {}, number};
            const char* p = line + 2;
            for (int corner = 0; corner < 3; ++corner) {
                while (p < end && IsSpace(*p)) {
                    ++p;
                }
                if (p == end) {
                    file.skipped.push_back({number, ObjSkip::TooFewCorners});
                    return;
                }
                std::uint64_t position = 0;
                std::uint64_t texCoord = 0;
                std::uint64_t normal = 0; // read past: normals play no part
                const bool wellFormed = ReadIndex(p, end, position) && p < end && *p++ == '/' &&
                                        ReadIndex(p, end, texCoord) && p < end && *p++ == '/' &&
                                        ReadIndex(p, end, normal) && (p == end || IsSpace(*p));
                if (!wellFormed) {
                    file.skipped.push_back({number, ObjSkip::CornerForm});
                    return;
                }
                if (position == 0 || texCoord == 0) {
                    file.skipped.push_back({number, ObjSkip::IndexZero});
                    return;
                }
                if (position > std::numeric_limits<std::uint32_t>::max() ||
                    texCoord > std::numeric_limits<std::uint32_t>::max()) {
                    file.skipped.push_back({number, ObjSkip::IndexPastEnd});
                    return;
                }
                face.position[corner] = static_cast<std::uint32_t>(position - 1);
                face.texCoord[corner] = static_cast<std::uint32_t>(texCoord - 1);
            }
            // Corners after the third are ignored: a quadrilateral gives its first triangle.
            faces.push_back(face);
            break;
        }
        case LineKind::Other:
            break;
        }
    });

    const std::size_t positionCount = positions.size() / 3;
    const std::size_t texCoordCount = texCoords.size() / 2;
    file.vertices.resize(faces.size() * 15);
    float* out = file.vertices.data();
    for (const Face& face : faces) {
        bool inRange = true;
        for (int corner = 0; corner < 3; ++corner) {
            inRange = inRange && face.position[corner] < positionCount &&
                      face.texCoord[corner] < texCoordCount;
        }
        if (!inRange) {
            file.skipped.push_back({face.line, ObjSkip::IndexPastEnd});
            continue;
        }
        for (int corner = 0; corner < 3; ++corner) {
            const float* position = positions.data() + std::size_t{face.position[corner]} * 3;
            const float* texCoord = texCoords.data() + std::size_t{face.texCoord[corner]} * 2;
            out[0] = position[0];
            out[1] = position[1];
            out[2] = position[2];
            out[3] = texCoord[0];
            out[4] = texCoord[1];
            out += 5;
        }
    }
    file.vertices.resize(static_cast<std::size_t>(out - file.vertices.data()));
    // Faces found out of range at the end join the parse problems in line order.
    std::sort(file.skipped.begin(), file.skipped.end(),
              [](const SkippedLine& a, const SkippedLine& b) { return a.line < b.line; });
    return file;
}
