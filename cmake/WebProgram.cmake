# The browser build's program and page, all in the build folder: index.html, dont-crash.js and
# dont-crash.wasm, and the Content folder packed into dont-crash.data with its loader
# dont-crash.data.js. The data is packed apart from the program (Emscripten's file packager, the
# tool behind --preload-file) so that other content can be served with the same program: the
# browser tests pack broken copies of it. The shaders are copied and the models and textures
# generated as in every build (tools/CMakeLists.txt).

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

find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(WEB_FILE_PACKAGER ${EMSCRIPTEN_ROOT_PATH}/tools/file_packager.py)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/dont-crash.data ${CMAKE_BINARY_DIR}/dont-crash.data.js
    COMMAND Python3::Interpreter ${WEB_FILE_PACKAGER} dont-crash.data
            --preload ${WEB_CONTENT}@/Content --js-output=dont-crash.data.js
    DEPENDS ${CONTENT_MODEL_OUTPUTS} ${SHADER_OUTPUTS}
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
add_dependencies(web_page content_models content_shaders)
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
