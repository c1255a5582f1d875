#include "assets/ObjFloat.h"

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <system_error>

namespace {

// Integers up to 2^24 and powers of ten up to 10^10 are exact in a float; 19 decimal digits always
// fit in 64 bits.
constexpr std::uint64_t MaxExactMantissa = std::uint64_t{1} << 24;
constexpr int MaxMantissaDigits = 19;
constexpr int MaxExactPowerOfTen = 10;
constexpr float ExactPowersOfTen[MaxExactPowerOfTen + 1] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f,
                                                            1e6f, 1e7f, 1e8f, 1e9f, 1e10f};

// For a decimal that from_chars found out of float range: true when it is too small (it becomes a
// zero), false when it is too large. The decimal exponent of the first significant digit tells the
// two apart: at 0 or above the value is at least 1.
bool IsTooSmall(const char* p, const char* end) {
    constexpr std::int64_t ExponentCap = std::int64_t{1} << 40;
    if (p < end && *p == '-') {
        ++p;
    }
    const char* integer = p;
    while (p < end && ObjFloat::IsDigit(*p)) {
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
        while (p < end && ObjFloat::IsDigit(*p)) {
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
        for (; p < end && ObjFloat::IsDigit(*p); ++p) {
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

// Reads a float from the decimal in [first, last) as std::from_chars does: correctly rounded,
// result_out_of_range when it is too large. Standard libraries without the floating-point
// overloads (Emscripten's libc++ has only the integer ones) read a NUL-terminated copy with
// strtof, which rounds correctly as well; its underflow (a zero or a subnormal) is kept as a value,
// which is what the caller makes of from_chars' too-small answers too.
std::from_chars_result FloatFromChars(const char* first, const char* last, float& value) {
#if defined(__cpp_lib_to_chars)
    return std::from_chars(first, last, value);
#else
    const std::string text(first, last);
    char* parsedEnd = nullptr;
    const float parsed = std::strtof(text.c_str(), &parsedEnd);
    const char* const ptr = first + (parsedEnd - text.c_str());
    if (ptr == first) {
        return {first, std::errc::invalid_argument};
    }
    if (std::isinf(parsed)) {
        return {ptr, std::errc::result_out_of_range};
    }
    // A negative decimal that rounds to zero is -0; Emscripten's strtof loses the sign when the
    // decimal lies exactly halfway to the smallest subnormal.
    value = parsed == 0.0f && *first == '-' ? -0.0f : parsed;
    return {ptr, std::errc()};
#endif
}

} // namespace

bool ObjFloat::Extract(const char*& cursor, const char* end, float& value) {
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
    // Integer digits, then a point and fraction digits. On the way the digits are read as one
    // integer, as the exact path below needs it: `kept` stops at the last non-zero fraction digit,
    // so -49.750000 keeps 4975 with 2 fraction digits. Past 19 digits the integer wraps, and the
    // path is not taken.
    std::uint64_t mantissa = 0;
    const char* const integer = p;
    while (p < end && IsDigit(*p)) {
        mantissa = mantissa * 10 + static_cast<std::uint64_t>(*p - '0');
        ++p;
    }
    std::ptrdiff_t digits = p - integer;
    std::uint64_t kept = mantissa;
    std::ptrdiff_t keptFractionDigits = 0;
    if (p < end && *p == '.') {
        const char* const fraction = ++p;
        while (p < end && IsDigit(*p)) {
            mantissa = mantissa * 10 + static_cast<std::uint64_t>(*p - '0');
            ++p;
            if (p[-1] != '0') {
                kept = mantissa;
                keptFractionDigits = p - fraction;
            }
        }
        digits += p - fraction;
    }
    // An exponent mark counts only after a digit, and takes an optional sign and its digits.
    const bool seenDigit = digits > 0;
    bool seenExponent = false;
    if (seenDigit && p < end && (*p == 'e' || *p == 'E')) {
        seenExponent = true;
        ++p;
        if (p < end && (*p == '+' || *p == '-')) {
            ++p;
        }
        while (p < end && IsDigit(*p)) {
            ++p;
        }
    }
    const char* const tokenEnd = p;

    // Most numbers in a mesh are short decimals. When the digits form an integer that a float
    // holds exactly and the power of ten is exact as well, one float division is correctly rounded
    // (IEEE), so it gives the very value from_chars would.
    if (seenDigit && !seenExponent && digits <= MaxMantissaDigits && kept <= MaxExactMantissa &&
        keptFractionDigits <= MaxExactPowerOfTen) {
        const float magnitude = static_cast<float>(kept) /
                                ExactPowersOfTen[static_cast<std::size_t>(keptFractionDigits)];
        value = *token == '-' ? -magnitude : magnitude;
        cursor = tokenEnd;
        return true;
    }

    // from_chars takes a '-' but not a '+'.
    const char* const number = token < tokenEnd && *token == '+' ? token + 1 : token;
    float parsed = 0.0f;
    const std::from_chars_result result = FloatFromChars(number, tokenEnd, parsed);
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
