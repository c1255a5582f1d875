# The Debian package dont-crash_<version>_amd64.deb, included by cmake/Packaging.cmake when
# DONT_CRASH_DEB is on (scripts/build-deb.sh configures build-deb/ so, and scripts/test-deb.sh
# proves the package). It installs under /usr:
#   lib/dont-crash/dont-crash, lib/dont-crash/Content/   the program with its Content beside it
#   games/dont-crash                                     a link to it, on the players' PATH
#   share/applications/dont-crash.desktop                the menu entry
#   share/icons/hicolor/<size>/apps/dont-crash.png       the generated icon, 16 to 256 pixels
#   share/metainfo/<id>.metainfo.xml                     what software centres show
#   share/man/man6/dont-crash.6.gz, share/doc/dont-crash/{copyright,changelog.gz}
# The files written by hand are in packaging/. The package, its metainfo and its manual page all
# say the same: the project's DESCRIPTION as the one-line summary, packaging/description below it,
# and the maintainer and release date of packaging/changelog's newest entry.

if(NOT CMAKE_INSTALL_PREFIX STREQUAL "/usr")
    message(FATAL_ERROR "The Debian package installs under /usr: configure with "
                        "-DCMAKE_INSTALL_PREFIX=/usr (scripts/build-deb.sh does)")
endif()
set(DEB_STAGE ${CMAKE_BINARY_DIR}/deb)
set(DEB_SOURCE ${CMAKE_SOURCE_DIR}/packaging)

# Where the project's files are published: the metainfo's homepage, and the README's picture under
# it as the screenshot. The project has no public address yet; .example is reserved for examples,
# so this one never points at anyone's site. The AppStream ID must never change once published.
set(DONT_CRASH_HOMEPAGE "https://dont-crash.example" CACHE STRING
    "Public address of the project's files, for the AppStream metainfo")
set(DONT_CRASH_APPSTREAM_ID example.dont_crash.dont_crash)

# The changelog's newest entry is this release: its version must be the project's; its date is the
# release date in the metainfo and the manual page, and its author the package's maintainer.
find_program(DPKG_PARSECHANGELOG dpkg-parsechangelog REQUIRED)
foreach(field Version Timestamp Maintainer)
    execute_process(COMMAND ${DPKG_PARSECHANGELOG} -l ${DEB_SOURCE}/changelog -S ${field}
                    OUTPUT_VARIABLE changelog_${field} OUTPUT_STRIP_TRAILING_WHITESPACE
                    COMMAND_ERROR_IS_FATAL ANY)
endforeach()
if(NOT changelog_Version STREQUAL PROJECT_VERSION)
    message(FATAL_ERROR "packaging/changelog's newest entry is ${changelog_Version}, the project "
                        "is ${PROJECT_VERSION}: add an entry for this release")
endif()
execute_process(COMMAND date -u -d @${changelog_Timestamp} +%Y-%m-%d
                OUTPUT_VARIABLE DONT_CRASH_RELEASE_DATE OUTPUT_STRIP_TRAILING_WHITESPACE
                COMMAND_ERROR_IS_FATAL ANY)

# The description's paragraphs, as the control file wants them (a "." line between) and as
# AppStream does (<p> elements).
file(READ ${DEB_SOURCE}/description description)
string(STRIP "${description}" description)
string(REPLACE "\n\n" "\n.\n" DEB_DESCRIPTION "${description}")
string(REPLACE "\n\n" "\n    </p>\n    <p>\n" DONT_CRASH_METAINFO_DESCRIPTION "${description}")
set(DONT_CRASH_METAINFO_DESCRIPTION "    <p>\n${DONT_CRASH_METAINFO_DESCRIPTION}\n    </p>")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${DEB_SOURCE}/changelog
             ${DEB_SOURCE}/description)

# /usr/games/dont-crash: a relative link, as policy wants within /usr. The program resolves it
# (/proc/self/exe) and finds Content beside the real file.
file(MAKE_DIRECTORY ${DEB_STAGE})
file(CREATE_LINK ../lib/dont-crash/dont-crash ${DEB_STAGE}/dont-crash SYMBOLIC)
install(FILES ${DEB_STAGE}/dont-crash DESTINATION games)

configure_file(${DEB_SOURCE}/dont-crash.desktop.in ${DEB_STAGE}/dont-crash.desktop @ONLY)
install(FILES ${DEB_STAGE}/dont-crash.desktop DESTINATION share/applications)
configure_file(${DEB_SOURCE}/metainfo.xml.in
               ${DEB_STAGE}/${DONT_CRASH_APPSTREAM_ID}.metainfo.xml @ONLY)
install(FILES ${DEB_STAGE}/${DONT_CRASH_APPSTREAM_ID}.metainfo.xml DESTINATION share/metainfo)
install(DIRECTORY ${CONTENT_ICON_DIR}/hicolor DESTINATION share/icons)
configure_file(${DEB_SOURCE}/copyright.in ${DEB_STAGE}/doc/copyright @ONLY)
install(FILES ${DEB_STAGE}/doc/copyright DESTINATION share/doc/dont-crash)

# The manual page and the changelog go in compressed as policy asks: gzip -9, and -n so that the
# bytes do not depend on when they were built.
configure_file(${DEB_SOURCE}/dont-crash.6.in ${DEB_STAGE}/man/dont-crash.6 @ONLY)
configure_file(${DEB_SOURCE}/changelog ${DEB_STAGE}/doc/changelog COPYONLY)
set(DEB_COMPRESSED)
foreach(file man/dont-crash.6 doc/changelog)
    add_custom_command(OUTPUT ${DEB_STAGE}/${file}.gz
                       COMMAND gzip -9nkf ${DEB_STAGE}/${file}
                       DEPENDS ${DEB_STAGE}/${file} VERBATIM)
    list(APPEND DEB_COMPRESSED ${DEB_STAGE}/${file}.gz)
endforeach()
add_custom_target(deb_compressed ALL DEPENDS ${DEB_COMPRESSED})
install(FILES ${DEB_STAGE}/man/dont-crash.6.gz DESTINATION share/man/man6)
install(FILES ${DEB_STAGE}/doc/changelog.gz DESTINATION share/doc/dont-crash)

# The program is stripped as Debian's own packages are (dh_strip): besides the symbols, the
# compilers' notes in .comment and .note, which CPack's plain strip would leave.
set(CPACK_STRIP_FILES OFF)
install(CODE "execute_process(COMMAND ${CMAKE_STRIP} --remove-section=.comment
                                      --remove-section=.note
                                      \$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/lib/dont-crash/dont-crash
                              COMMAND_ERROR_IS_FATAL ANY)")

# lintian's overrides, each with the reason the tag does not apply.
install(FILES ${DEB_SOURCE}/lintian-overrides DESTINATION share/lintian/overrides
        RENAME dont-crash)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT) # dont-crash_<version>_<architecture>.deb
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${changelog_Maintainer})
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${DONT_CRASH_HOMEPAGE})
# The dependencies are worked out by dpkg-shlibdeps from the libraries the program links.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Below the synopsis, which CPack takes from the project's DESCRIPTION.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "${DEB_DESCRIPTION}")
