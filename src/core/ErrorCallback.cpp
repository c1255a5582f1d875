/*
 * Prints GLFW's code and description, with empty text for a null one.
 */
#include "core/ErrorCallback.h"

#include "core/Console.h"

#include <string>

void ErrorCallback(int code, const char* description) {
    Print(ConsoleLine::GlfwError,
          {std::to_string(code), description != nullptr ? description : ""});
}
