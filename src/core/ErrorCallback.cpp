#include "core/ErrorCallback.h"

#include <cstdio>

void ErrorCallback(int code, const char* description) {
    std::printf("Something happened in GLFW: %d\n%s\n", code, description);
}
