#include "assets/ObjFile.h"

#include "assets/ObjFloat.h"
#include "assets/WithoutThrowing.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <limits>
#include <new>
#include <optional>
#include <utility>

namespace {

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
    while (p < end && ObjFloat::IsDigit(*p)) {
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

struct Face {
    std::uint32_t position[3];
    std::uint32_t texCoord[3];
    std::size_t line;
    std::size_t at = 0;   // where its 15 floats go in the output
    bool missing = false; // names something the file does not hold, or a line it could not read
};

bool InRange(const Face& face, std::size_t positionCount, std::size_t texCoordCount) {
    bool inRange = true;
    for (int corner = 0; corner < 3; ++corner) {
        inRange = inRange && face.position[corner] < positionCount &&
                  face.texCoord[corner] < texCoordCount;
    }
    return inRange;
}

// Whether a corner names a line whose numbers could not be read. Both lists are in ascending order,
// as the lines were met, and in a well-formed file both are empty.
bool NamesUnreadable(const Face& face, const std::vector<std::uint32_t>& unreadablePositions,
                     const std::vector<std::uint32_t>& unreadableTexCoords) {
    if (unreadablePositions.empty() && unreadableTexCoords.empty()) {
        return false;
    }
    for (int corner = 0; corner < 3; ++corner) {
        if (std::binary_search(unreadablePositions.begin(), unreadablePositions.end(),
                               face.position[corner]) ||
            std::binary_search(unreadableTexCoords.begin(), unreadableTexCoords.end(),
                               face.texCoord[corner])) {
            return true;
        }
    }
    return false;
}

// x y z u v for each of the three corners; the face must be in range.
void WriteCorners(const Face& face, const std::vector<float>& positions,
                  const std::vector<float>& texCoords, float* out) {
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

} // namespace

const char* ObjFile::Describe(ObjSkip reason) {
    constexpr const char* Texts[] = {DONT_CRASH_OBJ_SKIPS(DONT_CRASH_ENUM_VALUE)};
    const auto index = static_cast<std::size_t>(reason);
    return index < std::size(Texts) ? Texts[index] : "";
}

namespace {

struct LineCounts {
    std::size_t positions = 0;
    std::size_t texCoords = 0;
    std::size_t faces = 0;
};

// A first pass over the line tags, so that every list is sized exactly and the parse never
// reallocates; it costs one memchr per line.
LineCounts CountLines(std::string_view bytes) {
    LineCounts counts;
    ForEachLine(bytes, [&](std::size_t, const char* line, const char* end) {
        switch (Classify(line, end)) {
        case LineKind::Position:
            ++counts.positions;
            break;
        case LineKind::TexCoord:
            ++counts.texCoords;
            break;
        case LineKind::Face:
            ++counts.faces;
            break;
        case LineKind::Other:
            break;
        }
    });
    return counts;
}

// The first three corners of a face line, from just after its "f", into `face` (0-based); why the
// line is skipped when it cannot be read. Corners after the third are ignored: a quadrilateral
// gives its first triangle.
std::optional<ObjSkip> ReadCorners(const char* p, const char* end, Face& face) {
    for (int corner = 0; corner < 3; ++corner) {
        while (p < end && ObjFloat::IsSpace(*p)) {
            ++p;
        }
        if (p == end) {
            return ObjSkip::TooFewCorners;
        }
        std::uint64_t position = 0;
        std::uint64_t texCoord = 0;
        std::uint64_t normal = 0; // read past: normals play no part
        const bool wellFormed = ReadIndex(p, end, position) && p < end && *p++ == '/' &&
                                ReadIndex(p, end, texCoord) && p < end && *p++ == '/' &&
                                ReadIndex(p, end, normal) && (p == end || ObjFloat::IsSpace(*p));
        if (!wellFormed) {
            return ObjSkip::CornerForm;
        }
        if (position == 0 || texCoord == 0) {
            return ObjSkip::IndexZero;
        }
        if (position > std::numeric_limits<std::uint32_t>::max() ||
            texCoord > std::numeric_limits<std::uint32_t>::max()) {
            return ObjSkip::IndexPastEnd;
        }
        face.position[corner] = static_cast<std::uint32_t>(position - 1);
        face.texCoord[corner] = static_cast<std::uint32_t>(texCoord - 1);
    }
    return std::nullopt;
}

// One file's decode, line by line, then the faces that named lines further down.
class MeshReader {
public:
    explicit MeshReader(const LineCounts& counts) {
        positions.reserve(counts.positions * 3);
        texCoords.reserve(counts.texCoords * 2);
        file.vertices.reserve(counts.faces * 15);
    }

    void ReadPosition(std::size_t number, const char* line, const char* end) {
        const char* p = line + 2;
        float x = 0.0f;
        float y = 0.0f;
        float z = 0.0f;
        if (ObjFloat::Extract(p, end, x) && ObjFloat::Extract(p, end, y) &&
            ObjFloat::Extract(p, end, z)) {
            positions.insert(positions.end(), {x, y, z});
        } else {
            file.skipped.push_back({number, ObjSkip::PositionNumbers});
            unreadablePositions.push_back(static_cast<std::uint32_t>(positions.size() / 3));
            positions.insert(positions.end(), {0.0f, 0.0f, 0.0f});
        }
    }

    void ReadTexCoord(std::size_t number, const char* line, const char* end) {
        // The numbers start after the first three characters, whatever the third one is.
        const char* p = end - line >= 3 ? line + 3 : end;
        float u = 0.0f;
        float v = 0.0f;
        if (ObjFloat::Extract(p, end, u) && ObjFloat::Extract(p, end, v)) {
            texCoords.insert(texCoords.end(), {u, v}); // v is not flipped
        } else {
            file.skipped.push_back({number, ObjSkip::TexCoordNumbers});
            unreadableTexCoords.push_back(static_cast<std::uint32_t>(texCoords.size() / 2));
            texCoords.insert(texCoords.end(), {0.0f, 0.0f});
        }
    }

    // A face whose corners are all known is written at once; the usual file defines every
    // position and texture coordinate before the faces. Any other keeps its place in the output.
    void ReadFace(std::size_t number, const char* line, const char* end) {
        Face face{{}, {}, number};
        if (const std::optional<ObjSkip> skip = ReadCorners(line + 2, end, face)) {
            file.skipped.push_back({number, *skip});
            return;
        }
        face.at = file.vertices.size();
        if (InRange(face, positions.size() / 3, texCoords.size() / 2)) {
            // Every line it names has been met, so whether one was unreadable is known now.
            if (NamesUnreadable(face, unreadablePositions, unreadableTexCoords)) {
                file.skipped.push_back({number, ObjSkip::IndexUnreadable});
                return;
            }
            float corners[15];
            WriteCorners(face, positions, texCoords, corners);
            file.vertices.insert(file.vertices.end(), std::begin(corners), std::end(corners));
        } else {
            file.vertices.resize(face.at + 15); // its place, filled at the end
            laterFaces.push_back(face);
        }
    }

    // Every list is complete now: fills the places kept for later faces, closes up those of the
    // faces that still name something the file does not hold, or a line it could not read, and
    // puts the faces skipped here among the parse problems in line order.
    ObjFile Finish() {
        if (FillLaterFaces()) {
            CloseUpMissing();
        }
        std::sort(file.skipped.begin(), file.skipped.end(),
                  [](const ObjFile::SkippedLine& a, const ObjFile::SkippedLine& b) {
                      return a.line < b.line;
                  });
        return std::move(file);
    }

private:
    // Whether any later face is missing; each such face is reported.
    bool FillLaterFaces() {
        bool anyMissing = false;
        for (Face& face : laterFaces) {
            if (!InRange(face, positions.size() / 3, texCoords.size() / 2)) {
                face.missing = true;
                file.skipped.push_back({face.line, ObjSkip::IndexPastEnd});
            } else if (NamesUnreadable(face, unreadablePositions, unreadableTexCoords)) {
                face.missing = true;
                file.skipped.push_back({face.line, ObjSkip::IndexUnreadable});
            } else {
                WriteCorners(face, positions, texCoords, file.vertices.data() + face.at);
            }
            anyMissing = anyMissing || face.missing;
        }
        return anyMissing;
    }

    // The places of missing faces taken out of the output in one pass.
    void CloseUpMissing() {
        float* const data = file.vertices.data();
        std::size_t kept = 0; // floats in their final place
        std::size_t read = 0; // the next float to keep
        for (const Face& face : laterFaces) {
            if (face.missing) {
                std::copy(data + read, data + face.at, data + kept);
                kept += face.at - read;
                read = face.at + 15;
            }
        }
        std::copy(data + read, data + file.vertices.size(), data + kept);
        file.vertices.resize(kept + (file.vertices.size() - read));
    }

    ObjFile file;
    std::vector<float> positions;
    std::vector<float> texCoords;
    // Faces that name a position or texture coordinate not read yet. Their corners are written
    // once the whole file is read, into the place kept for them, so the output stays in file order.
    std::vector<Face> laterFaces;
    // The 0-based numbers of "v" and "vt" lines whose numbers could not be read. Such a line keeps
    // its place in its list (with zeros nobody reads), so every later line keeps its number and
    // the faces after it name what their author meant; only a face naming it is skipped.
    std::vector<std::uint32_t> unreadablePositions;
    std::vector<std::uint32_t> unreadableTexCoords;
};

ObjFile DecodeFile(std::string_view bytes) {
    MeshReader reader(CountLines(bytes));
    ForEachLine(bytes, [&](std::size_t number, const char* line, const char* end) {
        switch (Classify(line, end)) {
        case LineKind::Position:
            reader.ReadPosition(number, line, end);
            break;
        case LineKind::TexCoord:
            reader.ReadTexCoord(number, line, end);
            break;
        case LineKind::Face:
            reader.ReadFace(number, line, end);
            break;
        case LineKind::Other:
            break;
        }
    });
    return reader.Finish();
}

} // namespace

ObjFile ObjFile::Decode(std::string_view bytes, const DecodeLimits&) {
    ObjFile refused;
    refused.error = ObjError::OutOfMemory;
    return WithoutThrowing([bytes] { return DecodeFile(bytes); }, std::move(refused));
}
