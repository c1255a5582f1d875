#pragma once
// Windows names files in UTF-16; the engine carries every path as a narrow string. The two meet in
// WTF-8: UTF-8, except that a lone surrogate (which a Windows file name may hold) is written as
// the three bytes UTF-8 would give its code point. Every UTF-16 text then has exactly one narrow
// spelling and comes back from it unchanged, and ASCII text (the asset paths, the separators) is
// the same in both, so a path is cut and joined byte-wise as before. Pure, so that every platform
// tests it; only Windows calls it.

#include <string>
#include <string_view>

std::string Utf8FromUtf16(std::u16string_view wide);

// The way back. A byte sequence that no UTF-16 text produces (a stray continuation byte, a cut or
// overlong sequence, a value past U+10FFFF) gives one U+FFFD per byte, which names no file.
std::u16string Utf16FromUtf8(std::string_view narrow);
