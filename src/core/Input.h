#pragma once
// The program's three inputs, as window-library callbacks installed on the one window: Escape
// closes it, cursor movement is remembered, and a left click is picked against the ground and sent
// to the player as a move order. They run inside glfwPollEvents, before anything moves in a frame.

struct GLFWwindow;

void KeyCallback(GLFWwindow* window, int key, int scancode, int action, int mods);
void CursorPosCallback(GLFWwindow* window, double x, double y);
void MouseButtonCallback(GLFWwindow* window, int button, int action, int mods);
