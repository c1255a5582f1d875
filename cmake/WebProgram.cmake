# The browser build's program and page, all in the build folder: index.html, dont-crash.js and
# dont-crash.wasm, and the Content folder packed into dont-crash.data with its loader
# dont-crash.data.js. The data is packed apart from the program (Emscripten's file packager, the
# tool behind --preload-file) so that other content can be served with the same program: the
# browser tests pack broken copies of it. The shaders are copied as in every build; the models and
# textures are written by the content generator built for the build machine, which
# scripts/build-web.sh passes in as DONT_CRASH_CONTENTGEN, since it runs while building.

set(DONT_CRASH_CONTENTGEN "" CACHE FILEPATH "The content generator built for the build machine")
if(NOT DONT_CRASH_CONTENTGEN)
    message(FATAL_ERROR "Set DONT_CRASH_CONTENTGEN to a host build of the contentgen target")
endif()

target_link_options(dont-crash PRIVATE
    # Exiting flushes standard output (a last line without a newline reaches the console too) and
    # calls the page's onExit.
    -sEXIT_RUNTIME=1
    -sALLOW_MEMORY_GROWTH=1
    # The separate data loader creates the preloaded files through the file system's calls.
    -sFORCE_FILESYSTEM=1
    # The page runs main itself, once it has shown that the program is starting (web/index.html).
    -sEXPORTED_RUNTIME_METHODS=callMain
    # WebGL 2 has everything the engine calls. By default the runtime would ask for each of the
    # browser's extensions while the context is created, a few tens of milliseconds of start-up.
    -sGL_SUPPORT_AUTOMATIC_ENABLE_EXTENSIONS=0 -sGL_SUPPORT_SIMPLE_ENABLE_EXTENSIONS=0)

set(WEB_CONTENT ${CMAKE_BINARY_DIR}/Content)
set(WEB_MODELS_STAMP ${CMAKE_BINARY_DIR}/content-models.stamp)
add_custom_command(OUTPUT ${WEB_MODELS_STAMP}
    COMMAND ${DONT_CRASH_CONTENTGEN} ${WEB_CONTENT}
    COMMAND ${CMAKE_COMMAND} -E touch ${WEB_MODELS_STAMP}
    DEPENDS ${DONT_CRASH_CONTENTGEN}
    COMMENT "Generating the scene's models and textures with the host's content generator"
    VERBATIM)

find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(WEB_FILE_PACKAGER ${EMSCRIPTEN_ROOT_PATH}/tools/file_packager.py)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/dont-crash.data ${CMAKE_BINARY_DIR}/dont-crash.data.js
    COMMAND Python3::Interpreter ${WEB_FILE_PACKAGER} dont-crash.data
            --preload ${WEB_CONTENT}@/Content --js-output=dont-crash.data.js
    DEPENDS ${WEB_MODELS_STAMP} ${SHADER_OUTPUTS}
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
    COMMENT "Packing Content into dont-crash.data"
    VERBATIM)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/index.html
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_SOURCE_DIR}/web/index.html
            ${CMAKE_BINARY_DIR}/index.html
    DEPENDS ${CMAKE_SOURCE_DIR}/web/index.html
    VERBATIM)
add_custom_target(web_page ALL
    DEPENDS ${CMAKE_BINARY_DIR}/index.html ${CMAKE_BINARY_DIR}/dont-crash.data
            ${CMAKE_BINARY_DIR}/dont-crash.data.js)
add_dependencies(dont-crash web_page)

# The web archive: the page's static files in one folder, dont-crash-<version>-web/, zipped beside
# them. Unpacked anywhere and served as plain files over HTTP, it is the whole program.
set(WEB_ARCHIVE_NAME dont-crash-${PROJECT_VERSION}-web)
set(WEB_ARCHIVE ${CMAKE_BINARY_DIR}/${WEB_ARCHIVE_NAME}.zip)
set(WEB_ARCHIVE_STAGE ${CMAKE_BINARY_DIR}/archive)
set(WEB_STATIC_FILES index.html dont-crash.js dont-crash.wasm dont-crash.data dont-crash.data.js)
list(TRANSFORM WEB_STATIC_FILES PREPEND ${CMAKE_BINARY_DIR}/ OUTPUT_VARIABLE WEB_STATIC_PATHS)
add_custom_command(OUTPUT ${WEB_ARCHIVE}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${WEB_ARCHIVE_STAGE}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${WEB_ARCHIVE_STAGE}/${WEB_ARCHIVE_NAME}
    COMMAND ${CMAKE_COMMAND} -E copy ${WEB_STATIC_PATHS} ${WEB_ARCHIVE_STAGE}/${WEB_ARCHIVE_NAME}
    COMMAND ${CMAKE_COMMAND} -E chdir ${WEB_ARCHIVE_STAGE}
            ${CMAKE_COMMAND} -E tar cf ${WEB_ARCHIVE} --format=zip ${WEB_ARCHIVE_NAME}
    # The link writes dont-crash.wasm together with dont-crash.js, the target's own file.
    DEPENDS dont-crash ${CMAKE_BINARY_DIR}/index.html ${CMAKE_BINARY_DIR}/dont-crash.data
            ${CMAKE_BINARY_DIR}/dont-crash.data.js
    COMMENT "Zipping the page's static files into ${WEB_ARCHIVE_NAME}.zip"
    VERBATIM)
add_custom_target(web_archive DEPENDS ${WEB_ARCHIVE})

# The unit tests that need no window, built for wasm and run under node (scripts/test-web.sh):
# the decoders with their fixtures, the console, the world, the camera and the picking; the same
# sources as the host's unit_tests (tests/CMakeLists.txt) but for the content generator's tests,
# which stay with the host build as the generator does. The GL test support is not linked: nothing
# here opens a window.
if(DONT_CRASH_TESTS)
    find_package(GTest REQUIRED)
    file(GLOB_RECURSE WEB_UNIT_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/*Test.cpp)
    list(FILTER WEB_UNIT_TEST_SOURCES EXCLUDE REGEX "GlTest\\.cpp$|/tests/content/")
    add_executable(unit_tests EXCLUDE_FROM_ALL ${WEB_UNIT_TEST_SOURCES})
    target_compile_definitions(unit_tests PRIVATE TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/data")
    target_link_libraries(unit_tests PRIVATE engine fixtures GTest::gtest GTest::gtest_main
        project_warnings)
    # The tests read their data files from the source tree: tests/data, and docs/ for the users'
    # table of console lines. Both are mounted into the virtual file system at their own paths.
    # The rest of the file system stays virtual: there standard output can be redirected into a
    # file, as capturing it takes (not so with NODERAWFS).
    set(WEB_TEST_MOUNTS "")
    foreach(folder ${CMAKE_SOURCE_DIR}/tests/data ${CMAKE_SOURCE_DIR}/docs)
        string(APPEND WEB_TEST_MOUNTS "    FS.mkdirTree('${folder}');\n"
            "    FS.mount(NODEFS, { root: '${folder}' }, '${folder}');\n")
    endforeach()
    file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/unit-tests-data.js CONTENT [[
Module.preRun = [() => {
${WEB_TEST_MOUNTS}}];
]])
    target_link_options(unit_tests PRIVATE -lnodefs.js
        "SHELL:--pre-js ${CMAKE_BINARY_DIR}/unit-tests-data.js"
        -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1)
    set_property(TARGET unit_tests APPEND PROPERTY LINK_DEPENDS
        ${CMAKE_BINARY_DIR}/unit-tests-data.js)
endif()
