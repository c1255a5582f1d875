#pragma once
// Click picking: the ray from the camera through a cursor position, cut with the ground plane
// y = 0. A pure function of the cursor, the viewport and the camera's matrices, so that it is
// checked without a window; MouseButtonCallback feeds it the stored cursor, the window's fixed
// 800x600 and the Level's camera.

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <optional>

// cursorX and cursorY are window pixels from the drawing area's top-left corner (not clamped), in a
// drawing area of viewportWidth by viewportHeight pixels. Returns the ground point under the
// cursor, or nothing when the ray does not point down at the ground (within FLT_EPSILON of level,
// or upward).
std::optional<glm::vec3> PickGround(double cursorX, double cursorY, double viewportWidth,
                                    double viewportHeight, const glm::mat4& projection,
                                    const glm::mat4& view, const glm::vec3& cameraPosition);
