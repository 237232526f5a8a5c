# What `cmake --install` puts where, and the Debian package that `make package` builds from it.
set(KORBOT_MAINTAINER "korbot-setup developers <korbot-setup@example.org>" CACHE STRING
    "Maintainer of the Debian package, as Name <address>")
set(korbot_docdir ${CMAKE_INSTALL_DATAROOTDIR}/doc/korbot-setup)

# Debian wants the changelog and copyright in the documentation folder, the changelog compressed.
configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/changelog.in ${CMAKE_BINARY_DIR}/debian/changelog @ONLY)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/debian/changelog.gz
  COMMAND gzip -9 -n -c ${CMAKE_BINARY_DIR}/debian/changelog > ${CMAKE_BINARY_DIR}/debian/changelog.gz
  DEPENDS ${CMAKE_BINARY_DIR}/debian/changelog)
add_custom_target(package_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/debian/changelog.gz)
install(FILES README.md ${CMAKE_CURRENT_LIST_DIR}/debian/copyright ${CMAKE_BINARY_DIR}/debian/changelog.gz
        DESTINATION ${korbot_docdir})
# The README shows the main menu's picture and links the gallery, both by relative paths.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/screens DESTINATION ${korbot_docdir}/docs)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME korbot-setup)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${KORBOT_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # korbot-setup_<version>_<arch>.deb
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${KORBOT_MAINTAINER}")
# "games" is for packages that hold a game.
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS dosbox)
# CPack puts the summary first and indents the rest, an empty line standing for a paragraph break.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "setup and launch program of KOR-BOT for Duke Nukem 3D")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "korbot-setup is the setup program of KOR-BOT, the add-on that puts computer
opponents, the KOR-Bots, into the DOS game Duke Nukem 3D 1.4 and 1.5. It runs
in an 80 x 25 terminal from the game directory: nested menus set the bots'
difficulty, the players, the map and the game type with its modem, serial and
network settings, kept in KOR-BOT.SET as the DOS original kept them. Its Save
& Launch prepares the map and the control script, starts the game in DOSBox
(or a native port directly) and puts everything back afterwards.

The package also holds korbot-grpunpak, an extractor for the game's group
files. The game and the add-on are not included.")
# Control files with the modes lintian asks for.
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
