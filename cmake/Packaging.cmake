# The release. `cmake --install` lays out the program with its Content/ beside it (where it looks
# for it), and CPack packs that as
#   dont-crash-<version>-linux-x86_64.tar.gz     from a Linux build,
#   dont-crash-<version>-windows-x86_64.zip      from a Windows build (scripts/build-windows.sh),
# one self-contained folder each; scripts/test-archive.sh unpacks either into an empty folder and
# runs it there. With DONT_CRASH_DEB the layout is the Debian package's instead
# (cmake/DebianPackage.cmake, scripts/build-deb.sh).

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
