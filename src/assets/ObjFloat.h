#pragma once
// The OBJ decoder's number reader: one float read from text exactly as formatted stream extraction
// (`std::istream >> float` in the classic locale) reads it, bit for bit, without a stream. ObjFile
// reads every "v" and "vt" number through it; the unit tests compare it with the stream, and the
// browser build's answers are compared with the Linux program's (tests/web/ObjFloatProbe.cpp),
// since the browser's standard library reads floats another way.

struct ObjFloat {
    // Reads one float: leading white space skipped, an optional sign, digits with an optional
    // fraction and exponent. No "inf", "nan" or hex; a value too large for a float fails, one too
    // small becomes a zero of its sign. On success advances `cursor` past the number; on failure
    // leaves it where it was.
    static bool Extract(const char*& cursor, const char* end, float& value);

    // The white space of the classic locale, which extraction skips before a number and which
    // therefore separates the numbers of a line.
    static bool IsSpace(char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
    }
    static bool IsDigit(char c) { return c >= '0' && c <= '9'; }
};
