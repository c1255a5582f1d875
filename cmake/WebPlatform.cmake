# The browser build (Emscripten) has no installed GLFW or GLM to find. The window library is
# Emscripten's own GLFW 3, linked in by a flag; WebGL 2 is chosen at link time, since the window
# hints for the context version are ignored there (without it glfwCreateWindow gives null). GLM is
# used as headers alone: its installed CMake package points at the host's include folder, which
# would bring the host's C library and GLFW headers into the wasm build. libpng and zlib are built
# for wasm by scripts/build-web.sh and found through CMAKE_FIND_ROOT_PATH like any other PNG.

add_library(glfw INTERFACE)
target_link_options(glfw INTERFACE -sUSE_GLFW=3 -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2)

# The build machine's usual include folders, which the cross-compiling search leaves out.
find_path(DONT_CRASH_GLM_INCLUDE_DIR glm/glm.hpp PATHS /usr/local/include /usr/include
    NO_CMAKE_FIND_ROOT_PATH)
if(NOT DONT_CRASH_GLM_INCLUDE_DIR)
    message(FATAL_ERROR "GLM's headers (glm/glm.hpp) were not found on the build machine")
endif()
set(DONT_CRASH_GLM_ONLY ${CMAKE_BINARY_DIR}/glm-only)
file(MAKE_DIRECTORY ${DONT_CRASH_GLM_ONLY})
file(CREATE_LINK ${DONT_CRASH_GLM_INCLUDE_DIR}/glm ${DONT_CRASH_GLM_ONLY}/glm SYMBOLIC)
add_library(glm::glm INTERFACE IMPORTED)
target_include_directories(glm::glm SYSTEM INTERFACE ${DONT_CRASH_GLM_ONLY})

# C++20 library pieces the toolchain's libc++ lacks (std::bit_cast), under their standard names.
add_compile_options("$<$<COMPILE_LANGUAGE:CXX>:SHELL:-include ${CMAKE_SOURCE_DIR}/web/StdCompat.h>")

# A load that runs out of memory must not end the program: the decoders catch the allocator's
# std::bad_alloc and report it. Emscripten's default leaves every throw an abort, so the browser
# build uses WebAssembly's own exception handling, which costs nothing until something throws.
add_compile_options(-fwasm-exceptions)
add_link_options(-fwasm-exceptions)
# libpng reports its errors with longjmp, which Emscripten does not allow in a function that also
# unwinds for exceptions. The PNG decoder throws nothing and asks nothing that throws (its memory
# is asked for without exceptions), so it is compiled without them.
set_source_files_properties(${CMAKE_SOURCE_DIR}/src/assets/PngImage.cpp PROPERTIES
    COMPILE_OPTIONS -fno-exceptions)
