#include "assets/DecodeError.h"

#include "assets/Md2File.h"
#include "assets/ObjFile.h"
#include "assets/PcxImage.h"
#include "assets/PngImage.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

namespace {

// Every<Error> holds each error but None once, in declaration order, and each error's line is one
// of its own decoder's: `prefix` and, where the decoder prints a line of its own for every error,
// the error's name.
template <typename Errors>
void ExpectListedWithTheirLines(const Errors& every, const std::string& prefix, bool ownLines) {
    for (std::size_t i = 0; i < every.size(); ++i) {
        const std::string name(NameOf(every[i]));
        SCOPED_TRACE(prefix + " " + name);
        EXPECT_EQ(static_cast<std::size_t>(every[i]), i + 1);
        const std::string line(ConsoleName(LineOf(every[i])));
        EXPECT_EQ(line.rfind(prefix, 0), 0u) << line;
        if (ownLines) {
            EXPECT_EQ(line, prefix + name);
        }
    }
}

TEST(DecodeError, EveryErrorIsListedOnceAndPrintsItsDecodersLine) {
    ExpectListedWithTheirLines(EveryMd2Error, "Md2", true);
    ExpectListedWithTheirLines(EveryObjError, "Obj", true);
    ExpectListedWithTheirLines(EveryPcxError, "Pcx", true);
    // The checks made before libpng reads what they guard print what libpng would print.
    ExpectListedWithTheirLines(EveryPngError, "Png", false);
    EXPECT_EQ(NameOf(Md2Error::None), "None");
}

} // namespace
