/*
 * Reduces GL's error flags to one result per check: the first is kept, the rest are drained, and
 * GlRefusal words it for the console.
 */
#include "render/GlErrors.h"

#include <cstdio>

namespace {

// More than GL has kinds of error.
constexpr int MostFlags = 8;

const char* ErrorName(GLenum error) {
    switch (error) {
    case GL_INVALID_ENUM:
        return "GL_INVALID_ENUM";
    case GL_INVALID_VALUE:
        return "GL_INVALID_VALUE";
    case GL_INVALID_OPERATION:
        return "GL_INVALID_OPERATION";
    case GL_INVALID_FRAMEBUFFER_OPERATION:
        return "GL_INVALID_FRAMEBUFFER_OPERATION";
    case GL_OUT_OF_MEMORY:
        return "GL_OUT_OF_MEMORY";
    default:
        return nullptr;
    }
}

} // namespace

void DiscardGlErrors() {
    // The count is tested before the read, so a flag that keeps coming back ends the loop after
    // eight reads.
    for (int flag = 0; flag < MostFlags && glGetError() != GL_NO_ERROR; ++flag) {
    }
}

GLenum TakeGlError() {
    const GLenum first = glGetError();
    if (first != GL_NO_ERROR) {
        DiscardGlErrors();
    }
    return first;
}

std::string GlRefusal(GLuint name, GLenum error) {
    if (name == 0) {
        return "gave it no name";
    }
    if (const char* known = ErrorName(error); known != nullptr) {
        return std::string("raised ") + known;
    }
    // The longest text, 0x with eight digits and the NUL, takes 11 of these 16 bytes.
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%04X", static_cast<unsigned>(error));
    return std::string("raised error ") + hex;
}
