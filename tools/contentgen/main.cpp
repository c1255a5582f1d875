// contentgen: writes the scene's models and textures into the content directory given as its
// one argument, or with --icons the program's icon files into the directory given after it. Run
// by the build; exits non-zero if anything could not be written.

#include "contentgen/ContentGenerator.h"

#include <cstdio>
#include <string_view>

int main(int argc, char** argv) {
    if (argc == 2 && std::string_view(argv[1]) != "--icons") {
        return contentgen::GenerateContent(argv[1]) ? 0 : 1;
    }
    if (argc == 3 && std::string_view(argv[1]) == "--icons") {
        return contentgen::GenerateIcons(argv[2]) ? 0 : 1;
    }
    std::printf("usage: contentgen <content directory>\n"
                "       contentgen --icons <icon directory>\n");
    return 2;
}
