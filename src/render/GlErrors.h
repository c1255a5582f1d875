#pragma once
// GL's error flags, read where the program must know whether GL took what it was given: after the
// offscreen target, the screen quad, a model's frames and a texture's image; and cleared where
// a step leaves errors that are told otherwise (a shader build's, which its logs tell). Nowhere
// else: in a browser each read waits for the GPU process to finish what it was sent, and a frame
// reads none.

#include "render/Gl.h"

#include <string>

// Reads every flag set so far: they belong to calls made before the step that is about to check.
void DiscardGlErrors();

// The first flag set since the last read, or GL_NO_ERROR; every flag is read, so the next check
// starts clean. GL keeps one flag per kind of error, and a lost context may keep raising one, so
// the reading stops after a few.
GLenum TakeGlError();

// Why GL refused an object, as the console lines put it after "OpenGL": "gave it no name" for an
// object name of 0, otherwise "raised GL_OUT_OF_MEMORY" (or the flag's number in hex when it is
// not one GL 3.3 defines).
std::string GlRefusal(GLuint name, GLenum error);
