# What `cmake --install` lays out, and the Debian package CPack makes of it:
#   bin/crossboard, share/crossboard/{scenes,sounds,fonts}, the desktop entry, icons, AppStream
#   metadata, the man page, and the copyright and changelog Debian expects.
include(GNUInstallDirs)


set(CROSSBOARD_MAINTAINER "Crossboard developers <crossboard@example.org>"
    CACHE STRING "Who the package names as its maintainer (Debian's Maintainer field)")
set(PKG ${CMAKE_SOURCE_DIR}/packaging)
set(GEN ${CMAKE_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${GEN})

install(TARGETS crossboard RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The program looks for these at ../share/crossboard beside its own folder.
install(DIRECTORY ${CMAKE_SOURCE_DIR}/assets/scenes ${CMAKE_SOURCE_DIR}/assets/sounds
        DESTINATION ${CMAKE_INSTALL_DATADIR}/crossboard)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/assets/lang DESTINATION ${CMAKE_INSTALL_DATADIR}/crossboard)
install(FILES ${PKG}/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
        RENAME crossboard)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/assets/fonts/ DESTINATION ${CMAKE_INSTALL_DATADIR}/crossboard/fonts
        FILES_MATCHING PATTERN "*.atlas" PATTERN "*.words" PATTERN "*.ttf")

# The desktop entry and the AppStream metadata carry every language's words (po/), in their
# formats' own way (Comment[de]=, xml:lang="de").
find_package(Python3 COMPONENTS Interpreter REQUIRED)
set(CATALOGUE ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/catalogue.py)
execute_process(COMMAND ${CATALOGUE} desktop ${PKG}/crossboard.desktop ${GEN}/crossboard.desktop
                COMMAND_ERROR_IS_FATAL ANY)
install(FILES ${GEN}/crossboard.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size 16 24 32 48 64 128 256 512)
  install(FILES ${PKG}/icons/crossboard-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME crossboard.png)
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/web/icon.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME crossboard.svg)

configure_file(${PKG}/crossboard.metainfo.xml.in ${GEN}/crossboard.metainfo.xml @ONLY)
execute_process(COMMAND ${CATALOGUE} metainfo ${GEN}/crossboard.metainfo.xml
                        ${GEN}/io.github.crossboard.Crossboard.metainfo.xml
                COMMAND_ERROR_IS_FATAL ANY)
install(FILES ${GEN}/io.github.crossboard.Crossboard.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# Debian keeps man pages and changelogs compressed, without a time stamp (gzip -n).
find_program(GZIP gzip REQUIRED)
configure_file(${PKG}/crossboard.6.in ${GEN}/crossboard.6 @ONLY)
configure_file(${PKG}/changelog.in ${GEN}/changelog @ONLY)
foreach(f crossboard.6 changelog)
  execute_process(COMMAND ${GZIP} -9nc ${GEN}/${f} OUTPUT_FILE ${GEN}/${f}.gz
                  COMMAND_ERROR_IS_FATAL ANY)
endforeach()
install(FILES ${GEN}/crossboard.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
# The same page for each language, its NAME line (what whatis and apropos show) in that language.
file(REMOVE_RECURSE ${GEN}/man)
execute_process(COMMAND ${CATALOGUE} manpages ${GEN}/crossboard.6 ${GEN}/man COMMAND_ERROR_IS_FATAL ANY)
file(GLOB MAN_LOCALES RELATIVE ${GEN}/man ${GEN}/man/*)
foreach(locale ${MAN_LOCALES})
  execute_process(COMMAND ${GZIP} -9nc ${GEN}/man/${locale}/crossboard.6
                  OUTPUT_FILE ${GEN}/man/${locale}/crossboard.6.gz COMMAND_ERROR_IS_FATAL ANY)
  install(FILES ${GEN}/man/${locale}/crossboard.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/${locale}/man6)
endforeach()
install(FILES ${GEN}/changelog.gz ${PKG}/copyright
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

# ---- the Debian package ----
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME crossboard)
set(CPACK_PACKAGE_VERSION ${CROSSBOARD_VERSION})
set(CPACK_PACKAGE_CONTACT "${CROSSBOARD_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "race board game for two to four players on one computer")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Crossboard is a pass-and-play race board game: two to four players share one
 computer, roll a die in turn and race four tokens each from their yard round a
 cross-shaped board into their house, capturing on the way. It plays with the
 mouse or the keyboard alone.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_RELEASE "")
# Dependencies from the libraries the program links, as dpkg-shlibdeps computes them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# OpenAL is opened at run time, not linked (without it the game plays silent), so dpkg-shlibdeps
# cannot see it: recommended, by hand.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS libopenal1)
set(CPACK_STRIP_FILES ON)
# lintian then reports no error or warning; two notes remain: binary-has-unneeded-section
# (.comment: CPack's strip keeps it) and spelling-error-in-binary "mor" (bytes of a data table,
# not a word).
# dpkg-deb's own defaults: every folder 0755, every file 0644 but the program.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
