// contentgen: writes the scene's models and textures into the content directory given as its
// one argument. Run by the build; exits non-zero if anything could not be written.

#include "contentgen/ContentGenerator.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::printf("usage: contentgen <content directory>\n");
        return 2;
    }
    return contentgen::GenerateContent(argv[1]) ? 0 : 1;
}
