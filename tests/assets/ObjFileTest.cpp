#include "assets/ObjFile.h"
#include "fixtures/RefusedMemory.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Three positions, three texture coordinates, one face: the frame is the positions in order, each
// followed by its texture coordinate, v as written.
const std::string Triangle = "v 0 0 0\n"
                             "v 1 0 0\n"
                             "v 0 1 0\n"
                             "vt 0 0.25\n"
                             "vt 1 0.25\n"
                             "vt 0 0.75\n"
                             "f 1/1/1 2/2/2 3/3/3\n";
const VertexFrame TriangleFrame = {
    0, 0, 0, 0, 0.25f, //
    1, 0, 0, 1, 0.25f, //
    0, 1, 0, 0, 0.75f, //
};

std::vector<ObjSkip> Reasons(const ObjFile& file) {
    std::vector<ObjSkip> reasons;
    for (const ObjFile::SkippedLine& skipped : file.skipped) {
        reasons.push_back(skipped.reason);
    }
    return reasons;
}

TEST(ObjFile, OneFaceGivesItsThreeCornersInOrder) {
    const ObjFile file = ObjFile::Decode(Triangle);
    EXPECT_EQ(file.vertices, TriangleFrame);
    EXPECT_TRUE(file.skipped.empty());
}

TEST(ObjFile, SpellingsOfTheSameTriangle) {
    struct Case {
        const char* why;
        std::string text;
    };
    const Case cases[] = {
        {"CR before LF is not content",
         "v 0 0 0\r\nv 1 0 0\r\nv 0 1 0\r\nvt 0 0.25\r\nvt 1 0.25\r\nvt 0 0.75\r\n"
         "f 1/1/1 2/2/2 3/3/3\r\n"},
        {"last line without LF", Triangle.substr(0, Triangle.size() - 1)},
        {"comments, objects, groups, smoothing, materials and normals change nothing",
         "# level\nmtllib level.mtl\no Level\ng floor\ns 1\nusemtl stone\nvn 0 0 1\n\n" + Triangle +
             "s off\n# end\n"},
        {"faces may name what comes later",
         "f 1/1/1 2/2/2 3/3/3\nv 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0.25\nvt 1 0.25\nvt 0 0.75\n"},
        {"normal indices play no part",
         "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0.25\nvt 1 0.25\nvt 0 0.75\nf 1/1/9 2/2/0 3/3/77\n"},
        {"numbers after the third and the second are ignored",
         "v 0 0 0 1\nv 1 0 0 junk\nv 0 1 0\nvt 0 0.25 0\nvt 1 0.25\nvt 0 0.75\n"
         "f 1/1/1 2/2/2 3/3/3\n"},
        {"a fourth corner is lost", "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 5 5 5\nvt 0 0.25\nvt 1 0.25\n"
                                    "vt 0 0.75\nf 1/1/1 2/2/2 3/3/3 4/1/1\n"},
        {"spaces, tabs and signs around the numbers",
         "v  +0\t0 -0.0e0\nv 1. 0 .0\nv 0 1e0 0\nvt 0 .25\nvt 1 2.5e-1\nvt 0 0.75\n"
         "f  1/1/1\t2/2/2   3/3/3  \n"},
    };
    for (const Case& c : cases) {
        const ObjFile file = ObjFile::Decode(c.text);
        EXPECT_EQ(file.vertices, TriangleFrame) << c.why;
        EXPECT_TRUE(file.skipped.empty()) << c.why;
    }
}

TEST(ObjFile, QuadrilateralKeepsItsFirstTriangleOnly) {
    const ObjFile file = ObjFile::Decode("v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvt 0 0\n"
                                         "f 1/1/1 2/1/1 3/1/1 4/1/1\nf 4/1/1 3/1/1 1/1/1\n");
    EXPECT_EQ(file.vertices, (VertexFrame{0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 0, 0, //
                                          0, 1, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(ObjFile, NoFacesGivesAnEmptyFrame) {
    for (const char* text : {"", "\n", "v 1 2 3\nvt 0 0\n", "# nothing\r\n"}) {
        const ObjFile file = ObjFile::Decode(text);
        EXPECT_TRUE(file.vertices.empty()) << text;
        EXPECT_TRUE(file.skipped.empty()) << text;
    }
}

TEST(ObjFile, AMeshWithoutMemoryIsAnErrorAndNothingElse) {
    const RefusedMemory refused;
    const ObjFile file = ObjFile::Decode("v 0 0 0\nvt 0 0\nf 1/1/1 1/1/1 1/1/1\nf 2/2/2\n");
    EXPECT_EQ(file.error, ObjError::OutOfMemory);
    EXPECT_TRUE(file.vertices.empty());
    EXPECT_TRUE(file.skipped.empty());
    EXPECT_GT(refused.Asked(), 0u);
}

TEST(ObjFile, MalformedLinesAreSkippedAndTheRestStays) {
    struct Case {
        std::string line;
        ObjSkip reason;
    };
    // Each bad line goes between the good triangle's lines and a second good face; the triangle
    // keeps its place and the bad line adds nothing.
    const Case cases[] = {
        {"f 0/1/1 2/2/2 3/3/3", ObjSkip::IndexZero},
        {"f 1/1/1 2/0/2 3/3/3", ObjSkip::IndexZero},
        {"f -1/-1/-1 -2/-2/-2 -3/-3/-3", ObjSkip::CornerForm},
        {"f 1 2 3", ObjSkip::CornerForm},
        {"f 1/1 2/2 3/3", ObjSkip::CornerForm},
        {"f 1//1 2//2 3//3", ObjSkip::CornerForm},
        {"f 1/1/ 2/2/2 3/3/3", ObjSkip::CornerForm},
        {"f 1/1/1x 2/2/2 3/3/3", ObjSkip::CornerForm},
        {"f 1/1/1 +2/2/2 3/3/3", ObjSkip::CornerForm},
        {"f 1/1/1 2/2/2", ObjSkip::TooFewCorners},
        {"f ", ObjSkip::TooFewCorners},
        {"f 1/1/1 2/2/2 4/3/3", ObjSkip::IndexPastEnd},
        {"f 1/1/1 2/2/2 3/4/3", ObjSkip::IndexPastEnd},
        {"f 1/1/1 2/2/2 4294967296/3/3", ObjSkip::IndexPastEnd},
        {"f 1/1/1 2/2/2 3/" + std::string(300, '9') + "/3", ObjSkip::IndexPastEnd},
        {"v 1 2", ObjSkip::PositionNumbers},
        {"v 1 2 x", ObjSkip::PositionNumbers},
        {"v 1 2 3e", ObjSkip::PositionNumbers},
        {"v 1 2 1e39", ObjSkip::PositionNumbers},
        {"v nan 0 0", ObjSkip::PositionNumbers},
        {"v ", ObjSkip::PositionNumbers},
        {"vt 1", ObjSkip::TexCoordNumbers},
        {"vt", ObjSkip::TexCoordNumbers},
        {"vt 0x1p3 1", ObjSkip::TexCoordNumbers}, // "0" is read, then "x1p3" is no number
    };
    for (const Case& c : cases) {
        const std::string text = Triangle + c.line + "\nf 3/3/3 2/2/2 1/1/1\n";
        const ObjFile file = ObjFile::Decode(text);
        ASSERT_EQ(file.vertices.size(), 30u) << c.line;
        EXPECT_EQ(VertexFrame(file.vertices.begin(), file.vertices.begin() + 15), TriangleFrame)
            << c.line;
        ASSERT_EQ(file.skipped.size(), 1u) << c.line;
        EXPECT_EQ(file.skipped[0].line, 8u) << c.line;
        EXPECT_EQ(file.skipped[0].reason, c.reason)
            << c.line << ": " << ObjFile::Describe(file.skipped[0].reason);
    }
}

TEST(ObjFile, AnUnreadableLineKeepsItsNumberAndFacesNamingItAreSkipped) {
    struct Skip {
        std::size_t line;
        ObjSkip reason;
        bool operator==(const Skip&) const = default;
    };
    struct Case {
        const char* why;
        std::string text;
        VertexFrame vertices;
        std::vector<Skip> skipped;
    };
    const Case cases[] = {
        {"the positions after a malformed one keep their numbers",
         "v 0 0 0\nv 1 2\nv 5 5 5\nv 6 6 6\nv 7 7 7\nvt 0 0\nf 1/1/1 3/1/1 4/1/1\n",
         {0, 0, 0, 0, 0, 5, 5, 5, 0, 0, 6, 6, 6, 0, 0},
         {{2, ObjSkip::PositionNumbers}}},
        {"the texture coordinates after a malformed one keep their numbers",
         "v 0 0 0\nv 1 1 1\nv 2 2 2\nvt 0.5\nvt 0.25 0.75\nf 1/2/1 2/2/1 3/2/1\n",
         {0, 0, 0, 0.25f, 0.75f, 1, 1, 1, 0.25f, 0.75f, 2, 2, 2, 0.25f, 0.75f},
         {{4, ObjSkip::TexCoordNumbers}}},
        // Faces before the positions are resolved at the end, faces after them at once: both
        // ways skip the faces that name line 4, and the others stay in file order.
        {"faces naming a malformed position are skipped, before and after it",
         "f 3/1/1 4/1/1 5/1/1\nf 2/1/1 3/1/1 4/1/1\nv 0 0 0\nv x 1 1\nv 2 2 2\nv 3 3 3\n"
         "v 4 4 4\nvt 0 0\nf 1/1/1 3/1/1 5/1/1\nf 1/1/1 2/1/1 3/1/1\nf 5/1/1 4/1/1 3/1/1\n",
         {2, 2, 2, 0, 0, 3, 3, 3, 0, 0, 4, 4, 4, 0, 0, //
          0, 0, 0, 0, 0, 2, 2, 2, 0, 0, 4, 4, 4, 0, 0, //
          4, 4, 4, 0, 0, 3, 3, 3, 0, 0, 2, 2, 2, 0, 0},
         {{2, ObjSkip::IndexUnreadable},
          {4, ObjSkip::PositionNumbers},
          {10, ObjSkip::IndexUnreadable}}},
        {"faces naming a malformed texture coordinate are skipped, before and after it",
         "f 1/1/1 2/2/1 3/2/1\nv 0 0 0\nv 1 1 1\nv 2 2 2\nvt 1e39 0\nvt 0.5 0.5\n"
         "f 1/2/1 2/1/1 3/2/1\nf 3/2/1 2/2/1 1/2/1\n",
         {2, 2, 2, 0.5f, 0.5f, 1, 1, 1, 0.5f, 0.5f, 0, 0, 0, 0.5f, 0.5f},
         {{1, ObjSkip::IndexUnreadable},
          {5, ObjSkip::TexCoordNumbers},
          {7, ObjSkip::IndexUnreadable}}},
        {"a face past the end is told as such, even if it also names a malformed line",
         "v 1 2\nvt 0 0\nf 1/1/1 2/1/1 1/1/1\n",
         {},
         {{1, ObjSkip::PositionNumbers}, {3, ObjSkip::IndexPastEnd}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const ObjFile file = ObjFile::Decode(c.text);
        EXPECT_EQ(file.vertices, c.vertices);
        std::vector<Skip> skipped;
        for (const ObjFile::SkippedLine& line : file.skipped) {
            skipped.push_back({line.line, line.reason});
        }
        EXPECT_EQ(skipped, c.skipped);
    }
}

TEST(ObjFile, OutOfRangeFacesAreReportedInLineOrder) {
    const ObjFile file = ObjFile::Decode("f 9/1/1 1/1/1 1/1/1\nv 0 0 0\nf 1/1/1 1/1/1\nvt 0 0\n");
    EXPECT_TRUE(file.vertices.empty());
    EXPECT_EQ(Reasons(file), (std::vector<ObjSkip>{ObjSkip::IndexPastEnd, ObjSkip::TooFewCorners}));
    EXPECT_EQ(file.skipped[0].line, 1u);
    EXPECT_EQ(file.skipped[1].line, 3u);
}

TEST(ObjFile, HugeLinesAndLongNumbersWork) {
    // A comment of several megabytes, a position whose numbers have hundreds of digits, and a face
    // with a hundred thousand corners after its first three.
    std::string text = "# " + std::string(4 << 20, 'x') + "\n";
    text += "v 0." + std::string(400, '0') + "1e400 " + "1" + std::string(300, '0') + "e-300 -" +
            std::string(500, '0') + "2.5\n";
    text += "vt 0.5 0.5\nf 1/1/1 1/1/1 1/1/1";
    for (int corner = 0; corner < 100000; ++corner) {
        text += " 1/1/1";
    }
    const ObjFile file = ObjFile::Decode(text);
    EXPECT_TRUE(file.skipped.empty());
    ASSERT_EQ(file.vertices.size(), 15u);
    EXPECT_EQ(file.vertices[0], 1e-1f);
    EXPECT_EQ(file.vertices[1], 1.0f);
    EXPECT_EQ(file.vertices[2], -2.5f);
}

// The oracle: formatted stream extraction of one float. Returns whether it succeeded, the value
// and how many characters it consumed.
struct Extraction {
    bool ok;
    std::uint32_t bits;
    std::size_t consumed;
};

Extraction StreamExtract(const std::string& text) {
    std::istringstream in(text);
    float value = 0.0f;
    in >> value;
    if (in.fail()) {
        return {false, 0, 0};
    }
    const std::size_t consumed = in.eof() ? text.size() : static_cast<std::size_t>(in.tellg());
    return {true, std::bit_cast<std::uint32_t>(value), consumed};
}

Extraction OurExtract(const std::string& text) {
    const char* cursor = text.data();
    float value = 0.0f;
    if (!ObjFile::ExtractFloat(cursor, text.data() + text.size(), value)) {
        return {false, 0, 0};
    }
    return {true, std::bit_cast<std::uint32_t>(value),
            static_cast<std::size_t>(cursor - text.data())};
}

void ExpectSameAsStream(const std::string& text) {
    const Extraction expected = StreamExtract(text);
    const Extraction actual = OurExtract(text);
    EXPECT_EQ(actual.ok, expected.ok) << '"' << text << '"';
    if (expected.ok && actual.ok) {
        EXPECT_EQ(actual.bits, expected.bits) << '"' << text << '"';
        EXPECT_EQ(actual.consumed, expected.consumed) << '"' << text << '"';
    }
}

TEST(ObjFloat, MatchesStreamExtractionOnTrickyInputs) {
    const std::string tricky[] = {
        "",
        " ",
        "+",
        "-",
        ".",
        "+.",
        "-.",
        "e5",
        ".e5",
        "-e5",
        "+-5",
        "--5",
        "- 5",
        "0",
        "-0",
        "+0",
        "000123",
        "00.5",
        "-.5",
        "+.5",
        "5.",
        ".5",
        "1.e5",
        "5.e",
        "5.e+",
        "1e",
        "1e+",
        "1e-",
        "1E5",
        "1e+5",
        "1e-5",
        "1e5e",
        "1e5.3",
        "1.5.3",
        "..5",
        "1e+-5",
        "1ee5",
        "1,5",
        "1 2",
        " \t\v\f\r1.25",
        "\n-7",
        "0x1p3",
        "0X10",
        "inf",
        "-inf",
        "nan",
        "infinity",
        "1e-50",
        "-1e-50",
        "1e-40",
        "1.4e-45",
        "-1.4e-45",
        "7e-46",
        "7.1e-46",
        "7.00649232162408535461864791644958065640130970938257885878534141944895541342930300743"
        "319094181060791015625e-46",
        "7.00649232162408535461864791644958065640130970938257885878534141944895541342930300743"
        "319094181060791015626e-46",
        "1.17549435e-38",
        "1.1754942e-38",
        "1e39",
        "-1e39",
        "3.4028235e38",
        "3.4028236e38",
        "3.4028235677973366e38",
        "340282356779733661637539395458142568448",
        "340282356779733661637539395458142568447.999",
        "-340282356779733661637539395458142568448",
        "1.000000059604644775390625",
        "1.000000059604644775390625000000000000000000001",
        "1.0000000596046447753906249999999999999",
        "0e99999999999999999999",
        "1e99999999999999999999",
        "1e-99999999999999999999",
        "-1e-99999999999999999999",
        "0." + std::string(60, '0') + "1e61",
        "1" + std::string(45, '0') + "e-84",
        std::string(800, '9'),
        "0." + std::string(800, '9'),
        "." + std::string(50, '0') + "1",
        "12345678901234567890123456789",
        "0.1",
        "0.2",
        "0.3",
        "16777217",
        "16777216.5",
        "-16777217.000000000000000000000000000001",
        "3.14159265358979323846264338327950288",
        "2.5e-1 rest",
        "1.0/2",
        "6.0e",
        "9e-",
        "4e+x",
    };
    for (const std::string& text : tricky) {
        ExpectSameAsStream(text);
    }
}

TEST(ObjFloat, MatchesStreamExtractionOnRandomStrings) {
    std::mt19937 random(20240611);
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    const auto digits = [&](int count) {
        std::string s;
        for (int i = 0; i < count; ++i) {
            s += static_cast<char>('0' + pick(10));
        }
        return s;
    };
    for (int round = 0; round < 6000; ++round) {
        std::string text;
        if (round % 3 == 0) {
            // Character soup from the alphabet the parser cares about.
            static const char alphabet[] = "0123456789+-.eE xXnif\t";
            const int length = pick(14);
            for (int i = 0; i < length; ++i) {
                text += alphabet[pick(sizeof alphabet - 1)];
            }
        } else {
            // Numbers shaped like numbers, with lengths and exponents near every edge: long
            // mantissas, subnormals, overflow, and the occasional missing piece.
            static const char* signs[] = {"", "", "-", "+"};
            text += signs[pick(4)];
            const int intDigits = pick(4) == 0 ? pick(400) : pick(12);
            text += digits(intDigits);
            if (pick(3) != 0) {
                text += '.';
                text += digits(pick(4) == 0 ? pick(300) : pick(12));
            }
            if (pick(2) == 0) {
                text += pick(2) == 0 ? 'e' : 'E';
                text += signs[pick(4)];
                static const int exponents[] = {0,  1,  5,  30, 37, 38,  39, 40,
                                                44, 45, 46, 47, 50, 300, 400};
                const int exponent = exponents[pick(15)] + pick(3) - 1;
                if (pick(20) != 0) {
                    text += std::to_string(exponent < 0 ? 0 : exponent);
                }
            }
            if (pick(5) == 0) {
                static const char* tails[] = {" 1", "x", ".", "e", "-", "/2"};
                text += tails[pick(6)];
            }
        }
        ExpectSameAsStream(text);
        if (HasFailure()) {
            break; // one reported input is enough to debug
        }
    }
}

TEST(ObjFloat, ReadsSeveralNumbersFromOneLine) {
    const std::string line = " 1.5\t-2e1 +.25e+1 7";
    const char* cursor = line.data();
    const char* end = line.data() + line.size();
    float values[4] = {};
    for (float& value : values) {
        ASSERT_TRUE(ObjFile::ExtractFloat(cursor, end, value));
    }
    EXPECT_EQ(values[0], 1.5f);
    EXPECT_EQ(values[1], -20.0f);
    EXPECT_EQ(values[2], 2.5f);
    EXPECT_EQ(values[3], 7.0f);
    float none = 0.0f;
    EXPECT_FALSE(ObjFile::ExtractFloat(cursor, end, none));
    EXPECT_EQ(cursor, end);
}

} // namespace
