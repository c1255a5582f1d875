#pragma once
// For the decoders that allocate through the standard library (Md2File, ObjFile): memory the system
// cannot give is an error of theirs like any other, not an exception for the loader to catch. (The
// PNG decoder asks for its memory without exceptions and is compiled without them in the browser,
// where libpng's longjmp and unwinding may not share a function.)

#include <new>

// Runs a decoder's work and gives its result, or `refused` when the system had not the memory the
// work asked for: a decoder reports that as its own error instead of letting std::bad_alloc out.
template <typename Result, typename Work> Result WithoutThrowing(Work&& work, Result refused) {
    try {
        return work();
    } catch (const std::bad_alloc&) {
        return refused;
    }
}
