#pragma once
// The window library's error report: every GLFW error is written to standard output, and nothing
// else happens.

void ErrorCallback(int code, const char* description);
