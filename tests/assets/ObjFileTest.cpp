/*
 * Feeds OBJ text straight from strings to ObjFile::Decode and compares the two things it returns:
 * a flat array of floats, five per corner, and a list of the lines it left out, each with a line
 * number and a reason. Accepted spellings come first and must all give the same triangle without a
 * skip; then come empty and memory-starved input, malformed lines, and very long ones. Floats are
 * compared exactly, so the inputs are mostly values that a float holds without rounding.
 */
#include "assets/ObjFile.h"
#include "fixtures/RefusedMemory.h"

#include <gtest/gtest.h>

#include <cstdint>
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
// One row per corner, x y z u v, so a face is 15 floats. The v values 0.25, 0.25, 0.75 would turn
// into 0.75, 0.75, 0.25 if v were flipped, so a flip cannot pass unnoticed.
const VertexFrame TriangleFrame = {
    0, 0, 0, 0, 0.25f, //
    1, 0, 0, 1, 0.25f, //
    0, 1, 0, 0, 0.75f, //
};

// Keeps the order of the skipped list but drops the line numbers, which the caller has to check
// separately.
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
    // The normals 9, 0 and 77 name nothing, as that text has no vn line, and even the 0 is
    // accepted there, while a 0 in either of the first two places of a corner gets a face skipped.
    // The fourth corner names a position that does exist, so it is dropped for being fourth and
    // not for a bad index.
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
    // Splitting the quadrilateral into two triangles would give 45 floats with the second face;
    // the 30 expected are corners 1, 2, 3 and then 4, 3, 1, in the order each face lists them.
    const ObjFile file = ObjFile::Decode("v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvt 0 0\n"
                                         "f 1/1/1 2/1/1 3/1/1 4/1/1\nf 4/1/1 3/1/1 1/1/1\n");
    EXPECT_EQ(file.vertices, (VertexFrame{0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 0, 0, //
                                          0, 1, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(ObjFile, NoFacesGivesAnEmptyFrame) {
    // Having nothing to draw is not a fault: empty text, blank lines and positions that no face
    // uses leave the skipped list empty as well.
    for (const char* text : {"", "\n", "v 1 2 3\nvt 0 0\n", "# nothing\r\n"}) {
        const ObjFile file = ObjFile::Decode(text);
        EXPECT_TRUE(file.vertices.empty()) << text;
        EXPECT_TRUE(file.skipped.empty()) << text;
    }
}

TEST(ObjFile, AMeshWithoutMemoryIsAnErrorAndNothingElse) {
    // Must stay alive across the Decode call, since it is what makes the memory request fail.
    const RefusedMemory refused;
    // The last face has a single corner and would normally be reported as skipped. The empty list
    // expected below shows that running out of memory leaves no partial report.
    const ObjFile file = ObjFile::Decode("v 0 0 0\nvt 0 0\nf 1/1/1 1/1/1 1/1/1\nf 2/2/2\n");
    EXPECT_EQ(file.error, ObjError::OutOfMemory);
    EXPECT_TRUE(file.vertices.empty());
    EXPECT_TRUE(file.skipped.empty());
    // Proves that memory was really requested, so the error comes from the refusal.
    EXPECT_GT(refused.Asked(), 0u);
}

TEST(ObjFile, MalformedLinesAreSkippedAndTheRestStays) {
    // Some reasons hang on fine distinctions. 4294967296 is 2^32 and would wrap to 0 in 32 bits,
    // yet it must count as past the end and not as zero. 1e39 is above the largest float, about
    // 3.4e38, so it is no usable number. A plus sign is fine before a coordinate but not inside a
    // face corner.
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
        // Two good faces of 15 floats each. This has to stop the test on failure, because the next
        // check builds a range from the first 15.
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
    // A local copy of a skipped entry with its own equality, so whole lists can be compared at
    // once: count, order, line and reason.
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
    // The three numbers come to 0.1, 1 and -2.5: 400 zeros and a 1 after the point make 1e-401,
    // times 1e400 is 0.1; 1e300 times 1e-300 is 1; leading zeros add nothing. Digits and exponent
    // must be combined before the range is judged, as neither 1e-401 nor 1e300 fits a float.
    text += "v 0." + std::string(400, '0') + "1e400 " + "1" + std::string(300, '0') + "e-300 -" +
            std::string(500, '0') + "2.5\n";
    text += "vt 0.5 0.5\nf 1/1/1 1/1/1 1/1/1";
    // The corners join the same face line, adding 600,000 characters, and the text ends without a
    // line feed. All of them are dropped, which leaves one triangle of 15 floats.
    for (int corner = 0; corner < 100000; ++corner) {
        text += " 1/1/1";
    }
    const ObjFile file = ObjFile::Decode(text);
    EXPECT_TRUE(file.skipped.empty());
    ASSERT_EQ(file.vertices.size(), 15u);
    // 0.1 has no exact float, so this asks for the very float nearest to it, with no tolerance.
    EXPECT_EQ(file.vertices[0], 1e-1f);
    EXPECT_EQ(file.vertices[1], 1.0f);
    EXPECT_EQ(file.vertices[2], -2.5f);
}

} // namespace
