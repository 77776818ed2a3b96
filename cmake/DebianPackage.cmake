# The Debian package (`make deb`, cpack in the build tree): whatever `make install` installs, under the install
# prefix (/usr for the package), the man page too. Its dependencies are the packages of the libraries the program
# links (dpkg-shlibdeps reads them from the program) and those the program reads at run time.
include(GNUInstallDirs)

set(ZV_PACKAGE_MAINTAINER "Lumeno Zivadari <support@lumeno.example>"
    CACHE STRING "The Maintainer field of the Debian package")

# The man page, compressed as Debian's packages ship theirs.
set(ZV_MAN_PAGE ${CMAKE_CURRENT_BINARY_DIR}/lumeno-zivadari.1)
add_custom_command(OUTPUT ${ZV_MAN_PAGE}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/resources/lumeno-zivadari.1 ${ZV_MAN_PAGE}
    COMMAND gzip -9nf ${ZV_MAN_PAGE}
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/resources/lumeno-zivadari.1
    VERBATIM)
add_custom_target(man_page ALL DEPENDS ${ZV_MAN_PAGE}.gz)
install(FILES ${ZV_MAN_PAGE}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# After installing and removing: IBus's cache of input methods, and the users' "Open at login" entries.
foreach(script postinst postrm)
    configure_file(resources/debian/${script}.in debian/${script} @ONLY FILE_PERMISSIONS OWNER_READ OWNER_WRITE
        OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lumeno-zivadari)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Vexo)
set(CPACK_PACKAGE_CONTACT ${ZV_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop text expander")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Keeps a library of snippets. Typing a snippet's abbreviation in any application replaces it with the "
    "snippet's text, with the date, the clipboard or the caret's place filled in. It lives in the tray, searches "
    "the snippets from anywhere and keeps an encrypted clipboard history. On Wayland desktops it expands through "
    "IBus.")
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${ZV_SITE_ROOT})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt draws the SVG icons through the icon engine plugin of libqt6svg6, which the program need not link.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "adwaita-icon-theme, qt6-image-formats-plugins, libqt6svg6")
# The input method framework of Wayland desktops, Qt's own Wayland platform, and the accessibility bus that the caret
# is asked over (the program speaks it over D-Bus and links no library of it).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "ibus, qt6-wayland, at-spi2-core")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_BINARY_DIR}/debian/postinst
    ${CMAKE_CURRENT_BINARY_DIR}/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
