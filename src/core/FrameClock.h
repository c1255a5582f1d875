#pragma once
// Frame timing arithmetic, kept apart from the clock so that it can be checked without a window.
// The clock reads double seconds; everything stored is a 32-bit float.

// Time since the start of the previous frame: the clock reading minus the stored float widened to
// double, rounded to float once. lastFrameTime loses resolution as the run goes on (steps of 2^-11
// s after 4096 s), and each delta can be off by half such a step.
inline float FrameDelta(double now, float lastFrameTime) {
    return static_cast<float>(now - static_cast<double>(lastFrameTime));
}
