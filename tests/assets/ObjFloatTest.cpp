/*
 * Checks ObjFloat::Extract against formatted stream extraction, which serves as the measure of a
 * right answer. A text goes to both readers, each outcome is reduced to an Extraction, and
 * ExpectSameAsStream compares success, float bits and length consumed. A fixed list of awkward
 * texts and a seeded generator feed that same comparison. The last test instead calls Extract
 * repeatedly on one buffer, which works because a successful call leaves the cursor just past the
 * number it read.
 */
#include "assets/ObjFloat.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>

namespace {

// The oracle: formatted stream extraction of one float. Returns whether it succeeded, the value
// and how many characters it consumed.
struct Extraction {
    bool ok;
    // Bits rather than a float, so that the comparison is exact and tells -0 from 0, which are
    // equal as floats.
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
    // Once extraction has reached the end of the text, eofbit is set and tellg would fail and give
    // -1, so the whole length is used instead. For "1.5.3" the stream stops at the second point
    // and tellg gives 3.
    const std::size_t consumed = in.eof() ? text.size() : static_cast<std::size_t>(in.tellg());
    return {true, std::bit_cast<std::uint32_t>(value), consumed};
}

Extraction OurExtract(const std::string& text) {
    const char* cursor = text.data();
    float value = 0.0f;
    if (!ObjFloat::Extract(cursor, text.data() + text.size(), value)) {
        return {false, 0, 0};
    }
    return {true, std::bit_cast<std::uint32_t>(value),
            static_cast<std::size_t>(cursor - text.data())};
}

void ExpectSameAsStream(const std::string& text) {
    const Extraction expected = StreamExtract(text);
    const Extraction actual = OurExtract(text);
    EXPECT_EQ(actual.ok, expected.ok) << '"' << text << '"';
    // A failed extraction carries zeros in its other fields, so these are compared only when both
    // readers succeeded.
    if (expected.ok && actual.ok) {
        EXPECT_EQ(actual.bits, expected.bits) << '"' << text << '"';
        EXPECT_EQ(actual.consumed, expected.consumed) << '"' << text << '"';
    }
}

TEST(ObjFloat, MatchesStreamExtractionOnTrickyInputs) {
    // Several entries sit on a rounding tie or a hair beside it. 16777217 is halfway between the
    // floats 16777216 and 16777218 and goes to the even one, 16777216; with a tiny fraction added
    // it goes to 16777218. 340282356779733661637539395458142568448 is halfway between the largest
    // float and 2 to the 128, so it overflows, while the entry just below it does not.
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
    // Gives 0 to n - 1, so n must be above zero. The fixed seed repeats the same texts from run to
    // run.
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
                // sizeof counts the terminating zero of the array, so one is taken off to keep
                // that zero out of the text.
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
                // The neighbours of a table entry are reached as well: 38 gives 37, 38 or 39.
                // Entry 0 can give -1, which is written as 0 below, because the sign has already
                // been added.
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
    // The cursor carries over between calls, so a call starts at the white space before its number
    // and has to skip it itself.
    for (float& value : values) {
        ASSERT_TRUE(ObjFloat::Extract(cursor, end, value));
    }
    // These values are exact in a float, so plain equality is enough; +.25e+1 is 2.5.
    EXPECT_EQ(values[0], 1.5f);
    EXPECT_EQ(values[1], -20.0f);
    EXPECT_EQ(values[2], 2.5f);
    EXPECT_EQ(values[3], 7.0f);
    float none = 0.0f;
    EXPECT_FALSE(ObjFloat::Extract(cursor, end, none));
    EXPECT_EQ(cursor, end);
}

} // namespace
