#pragma once
// The one place that includes the generated OpenGL 3.3 core loader. Everything that calls GL
// includes this header rather than the loader or a system GL header directly.
#include <glad/gl.h>
