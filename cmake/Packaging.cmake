# The release. `cmake --install` lays out the program with its Content/ beside it (where it looks
# for it), and CPack packs that as
#   dont-crash-<version>-linux-x86_64.tar.gz     from a Linux build with DONT_CRASH_PORTABLE
#                                                (scripts/build-linux-archive.sh),
#   dont-crash-<version>-windows-x86_64.zip      from a Windows build (scripts/build-windows.sh),
# one self-contained folder each; scripts/test-archive.sh unpacks either into an empty folder and
# runs it there. With DONT_CRASH_DEB the layout is the Debian package's instead
# (cmake/DebianPackage.cmake, scripts/build-deb.sh). A Linux build with neither packs nothing: it
# takes its libraries from the system it was built on, which no archive can promise elsewhere.

option(DONT_CRASH_DEB "Install in the Debian package's layout and pack a .deb (scripts/build-deb.sh)"
       OFF)
if(DONT_CRASH_DEB)
    set(DONT_CRASH_PROGRAM_DIR lib/dont-crash)
else()
    set(DONT_CRASH_PROGRAM_DIR .)
endif()

install(TARGETS dont-crash RUNTIME DESTINATION ${DONT_CRASH_PROGRAM_DIR})

# Only the files the program reads: the shader sources and what the content generator writes.
foreach(file IN LISTS SHADER_OUTPUTS CONTENT_MODEL_OUTPUTS)
    file(RELATIVE_PATH relative ${CMAKE_BINARY_DIR} ${file})
    get_filename_component(directory ${relative} DIRECTORY)
    install(FILES ${file} DESTINATION ${DONT_CRASH_PROGRAM_DIR}/${directory})
endforeach()

# The Windows program carries the generated icon and a version resource (packaging/*.rc.in).
if(WIN32)
    set(DONT_CRASH_RESOURCES ${CMAKE_BINARY_DIR}/dont-crash.rc)
    configure_file(${CMAKE_SOURCE_DIR}/packaging/dont-crash.rc.in ${DONT_CRASH_RESOURCES} @ONLY)
    target_sources(dont-crash PRIVATE ${DONT_CRASH_RESOURCES})
    set_source_files_properties(${DONT_CRASH_RESOURCES} PROPERTIES
        OBJECT_DEPENDS ${CONTENT_ICON_FILE})
    add_dependencies(dont-crash content_icon)
endif()

# The Linux archive runs on any x86-64 desktop with the C library, OpenGL and X11: GLFW, libpng and
# zlib are linked in as static libraries (scripts/build-linux-archive.sh builds them and points
# CMAKE_PREFIX_PATH at them), and so are the C++ runtime and libgcc, which a distribution older
# than the build machine has in an older version. It carries the icon and a script that puts a menu
# entry into the user's own ~/.local/share (packaging/install-desktop-entry.sh), from share/ laid
# out as there.
option(DONT_CRASH_PORTABLE
       "Link every library but the C library, OpenGL and X11 into the program, and pack the Linux \
archive (scripts/build-linux-archive.sh)" OFF)
if(DONT_CRASH_PORTABLE)
    if(WIN32 OR DONT_CRASH_DEB)
        message(FATAL_ERROR "DONT_CRASH_PORTABLE is for the Linux archive alone")
    endif()
    get_target_property(glfw_type glfw TYPE)
    if(NOT glfw_type STREQUAL "STATIC_LIBRARY" OR NOT PNG_LIBRARY MATCHES "\\.a$"
       OR NOT ZLIB_LIBRARY MATCHES "\\.a$")
        message(FATAL_ERROR "DONT_CRASH_PORTABLE needs GLFW, libpng and zlib as static libraries; "
                            "found GLFW ${glfw_type}, ${PNG_LIBRARY} and ${ZLIB_LIBRARY}")
    endif()
    # The oldest C library the program then needs is the newest symbol version it references:
    # 2.35, for _dl_find_object in libgcc's unwinder (scripts/test-linux-archive.sh checks it). The
    # C++ runtime's one reference to 2.36 is answered by glibc-compat.c.
    target_sources(dont-crash PRIVATE ${CMAKE_CURRENT_LIST_DIR}/glibc-compat.c)
    target_link_options(dont-crash PRIVATE -static-libstdc++ -static-libgcc
                        -Wl,--wrap=arc4random)

    install(DIRECTORY ${CONTENT_ICON_DIR}/hicolor DESTINATION share/icons)
    configure_file(${CMAKE_SOURCE_DIR}/packaging/dont-crash.desktop.in
                   ${CMAKE_BINARY_DIR}/archive/dont-crash.desktop @ONLY)
    install(FILES ${CMAKE_BINARY_DIR}/archive/dont-crash.desktop DESTINATION share/applications)
    install(PROGRAMS ${CMAKE_SOURCE_DIR}/packaging/install-desktop-entry.sh DESTINATION .)
    add_dependencies(dont-crash content_icon)
elseif(NOT WIN32 AND NOT DONT_CRASH_DEB)
    return()
endif()

set(CPACK_PACKAGE_NAME dont-crash)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# The build keeps its debugging symbols; the packed program does without them.
set(CPACK_STRIP_FILES ON)
set(CPACK_SOURCE_GENERATOR "")

if(DONT_CRASH_DEB)
    include(${CMAKE_CURRENT_LIST_DIR}/DebianPackage.cmake)
    include(CPack)
    return()
endif()

if(WIN32)
    set(DONT_CRASH_PACKAGE_SYSTEM windows)
    set(CPACK_GENERATOR ZIP)
else()
    string(TOLOWER ${CMAKE_SYSTEM_NAME} DONT_CRASH_PACKAGE_SYSTEM)
    set(CPACK_GENERATOR TGZ)
endif()
string(TOLOWER ${CMAKE_SYSTEM_PROCESSOR} DONT_CRASH_PACKAGE_ARCH)
if(DONT_CRASH_PACKAGE_ARCH STREQUAL "amd64")
    set(DONT_CRASH_PACKAGE_ARCH x86_64)
endif()

set(CPACK_PACKAGE_FILE_NAME
    dont-crash-${PROJECT_VERSION}-${DONT_CRASH_PACKAGE_SYSTEM}-${DONT_CRASH_PACKAGE_ARCH})
# Everything inside one folder of the archive's own name, so that unpacking never scatters files.
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
include(CPack)
