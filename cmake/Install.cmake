# Installation as a desktop program, and its Debian package.
#
# Under the prefix: the program in bin/, its data files in
# share/orvane/resources (where it looks for them beside its own folder),
# the desktop entry, the icon in every size of the icon theme, the
# software-centre description and the manual page, each where the desktop
# looks for it.

set(ORVANE_DIST_DIR "${CMAKE_SOURCE_DIR}/dist")
set(ORVANE_APP_ID org.example.orvane)
set(ORVANE_ICON_SIZES 16 22 24 32 48 64 128 256)

install(TARGETS orvane RUNTIME DESTINATION bin)
install(DIRECTORY resources/ DESTINATION share/orvane/resources)
install(FILES "${ORVANE_DIST_DIR}/orvane.desktop" DESTINATION share/applications)
foreach(size ${ORVANE_ICON_SIZES})
    install(FILES "${ORVANE_DIST_DIR}/icons/hicolor/${size}x${size}/apps/orvane.png"
            DESTINATION share/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES "${ORVANE_DIST_DIR}/${ORVANE_APP_ID}.metainfo.xml" DESTINATION share/metainfo)

# The manual page goes in compressed, as the system's own pages are.
set(ORVANE_MAN_PAGE "${CMAKE_BINARY_DIR}/orvane.1.gz")
add_custom_command(OUTPUT "${ORVANE_MAN_PAGE}"
    COMMAND sh -c "gzip -9n -c \"$0\" > \"$1\"" "${ORVANE_DIST_DIR}/orvane.1" "${ORVANE_MAN_PAGE}"
    DEPENDS "${ORVANE_DIST_DIR}/orvane.1"
    VERBATIM)
add_custom_target(orvane_man_page ALL DEPENDS "${ORVANE_MAN_PAGE}")
install(FILES "${ORVANE_MAN_PAGE}" DESTINATION share/man/man1)

# The package's copyright and change log, where Debian's tools look for
# them; the change log goes in compressed, as the manual page does.
set(ORVANE_CHANGELOG "${CMAKE_BINARY_DIR}/changelog.gz")
add_custom_command(OUTPUT "${ORVANE_CHANGELOG}"
    COMMAND sh -c "gzip -9n -c \"$0\" > \"$1\"" "${ORVANE_DIST_DIR}/changelog" "${ORVANE_CHANGELOG}"
    DEPENDS "${ORVANE_DIST_DIR}/changelog"
    VERBATIM)
add_custom_target(orvane_changelog ALL DEPENDS "${ORVANE_CHANGELOG}")
install(FILES "${ORVANE_DIST_DIR}/copyright" "${ORVANE_CHANGELOG}" DESTINATION share/doc/orvane)
# The screenshot of the software-centre description, for a site to publish.
install(FILES "${ORVANE_DIST_DIR}/screenshots/main-window.png"
        DESTINATION share/orvane/screenshots)

# `cpack` in the build folder (`make package`) makes orvane_<version>_<arch>.deb
# from the install rules above, under /usr. Its dependencies are those of
# the shared libraries the program links, as the system's packaging tools
# find them.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orvane)
# The version the program itself reports.
set(CPACK_PACKAGE_VERSION 4.4.1)
set(CPACK_PACKAGE_VENDOR "Caldermont Software")
set(CPACK_PACKAGE_CONTACT "Caldermont Software <orvane@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Open, create and work with SQLite database files")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Orvane is a desktop program for working with SQLite database files:\n"
    "open a database or create a new one, browse its tables and views, look at\n"
    "and edit their rows, design tables and views, and write SQL in a\n"
    "syntax-highlighting editor.")
string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION ${CPACK_DEBIAN_PACKAGE_DESCRIPTION})
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.example.org/orvane/")
set(CPACK_DEBIAN_PACKAGE_SECTION database)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Besides the libraries it links: the sqlite3 shell, which recovers damaged
# files.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "sqlite3")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
include(CPack)

if(ORVANE_TESTS AND NOT ORVANE_SANITIZE)
    add_subdirectory(tests/install)
endif()
