# Cross-compiles for 64-bit Windows on Linux with Debian's MinGW-w64 GCC (the posix thread model,
# which std::thread and std::mutex need). scripts/build-windows.sh uses it for the Windows
# dependencies and for the engine itself.
#
# DONT_CRASH_WINDOWS_DEPS: the install prefixes of the Windows libraries built from source (GLFW,
# libpng, GoogleTest, GLM's headers), searched before the compiler's own sysroot.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(MINGW_TRIPLET x86_64-w64-mingw32)
set(MINGW_SYSROOT /usr/${MINGW_TRIPLET})
set(CMAKE_C_COMPILER ${MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${MINGW_TRIPLET}-windres)

# The executables carry their C and C++ runtimes (and winpthreads) inside, so that they need only
# the DLLs every Windows has.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Libraries and headers come only from the Windows prefixes; programs (glad, the host tools) from
# the build machine.
set(CMAKE_FIND_ROOT_PATH ${DONT_CRASH_WINDOWS_DEPS} ${MINGW_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The sysroot holds both a static zlib and the import library of zlib1.dll, and CMake would pick
# the import library; libpng and the engine link the static one.
set(ZLIB_LIBRARY ${MINGW_SYSROOT}/lib/libz.a CACHE FILEPATH "Static zlib for Windows")

# Tests run under Wine, through a wrapper that sets up its prefix. Listing a test binary's cases
# means running it, so gtest_discover_tests does that when ctest runs rather than after each link.
find_program(DONT_CRASH_WINE wine)
if(DONT_CRASH_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine.sh)
endif()
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
