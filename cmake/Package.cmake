# What the Debian package installs beside the binary, and the package itself
# (scripts/package runs cpack; scripts/check-package runs lintian on it).
# Dependencies come from the binary's shared libraries (dpkg-shlibdeps), plus
# what the program loads at run time.

# The day the version in project(VERSION) was released, for the metadata.
set(FORMQUILL_RELEASE_DATE 2026-12-16)
set(FORMQUILL_MAINTAINER "Veldant Software <formquill@users.noreply.github.com>")
configure_file(resources/desktop/${FORMQUILL_APP_ID}.metainfo.xml
  ${CMAKE_BINARY_DIR}/package/${FORMQUILL_APP_ID}.metainfo.xml @ONLY)
configure_file(resources/formquill.1 ${CMAKE_BINARY_DIR}/package/formquill.1 @ONLY)

# The package's changelog (a native package's, so changelog.gz) names the
# version it ships; one left behind by a new version fails here, not in lintian.
file(STRINGS resources/package/changelog FORMQUILL_CHANGELOG_TOP LIMIT_COUNT 1)
if(NOT FORMQUILL_CHANGELOG_TOP MATCHES "^formquill \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "resources/package/changelog does not begin with version ${PROJECT_VERSION}: "
    "${FORMQUILL_CHANGELOG_TOP}")
endif()

configure_file(resources/package/changelog ${CMAKE_BINARY_DIR}/package/changelog COPYONLY)
# gzip -n: no name or time stamp, so the same sources make the same package.
foreach(compressed formquill.1 changelog)
  add_custom_command(
    OUTPUT ${CMAKE_BINARY_DIR}/package/${compressed}.gz
    COMMAND gzip -9 -n -f -k ${CMAKE_BINARY_DIR}/package/${compressed}
    DEPENDS ${CMAKE_BINARY_DIR}/package/${compressed}
    VERBATIM)
endforeach()
add_custom_target(man_page ALL DEPENDS ${CMAKE_BINARY_DIR}/package/formquill.1.gz)
add_custom_target(package_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/package/changelog.gz)
# Everything the package holds, which scripts/package builds before cpack.
add_custom_target(package_files DEPENDS formquill demo_db asp_libraries user_guide man_page package_changelog)

install(DIRECTORY resources/templates/ DESTINATION ${CMAKE_INSTALL_DATADIR}/formquill/templates)
install(FILES resources/desktop/${FORMQUILL_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_BINARY_DIR}/package/${FORMQUILL_APP_ID}.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES resources/desktop/${FORMQUILL_APP_ID}.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${CMAKE_BINARY_DIR}/package/formquill.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES resources/package/copyright ${CMAKE_BINARY_DIR}/package/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The user guide, registered with doc-base.
install(FILES resources/package/formquill.doc-base DESTINATION ${CMAKE_INSTALL_DATADIR}/doc-base RENAME formquill)
# A stripped install (CPack's, or cmake --install --strip) also drops what
# Debian's own strip drops: the compilers' .comment and the .note sections.
string(CONFIGURE [[
  if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND "@CMAKE_STRIP@" --remove-section=.comment --remove-section=.note
      "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/@CMAKE_INSTALL_BINDIR@/formquill" COMMAND_ERROR_IS_FATAL ANY)
  endif()
]] FORMQUILL_STRIP_NOTES @ONLY)
install(CODE "${FORMQUILL_STRIP_NOTES}")
# bash-completion's completionsdir under the prefix (pkg-config --variable=completionsdir
# bash-completion: /usr/share/bash-completion/completions), where it loads a command's file on first use.
install(FILES resources/completion/formquill DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME formquill)
set(CPACK_PACKAGE_VENDOR "Veldant Software")
set(CPACK_PACKAGE_CONTACT "${FORMQUILL_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "database tool: browse tables, run SQL, generate forms and pages")
# Lines of at most 80 columns, as the package's description is shown.
set(CPACK_PACKAGE_DESCRIPTION
  "A desktop tool for database developers: lists a database's tables, opens
them in grid windows, runs SQL statements and scripts, exports rows to
tab-separated text or CSV and generates Visual Basic 6 forms and classic ASP
pages from a record source. SQLite is built in; PostgreSQL and MariaDB are
reached natively, other databases through unixODBC. A headless command line
does the same for scripts and CI.")
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION database)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time, so dpkg-shlibdeps cannot see them: Qt's platform
# plugins (no window opens without one) and the ODBC drivers.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "odbc-postgresql, odbc-mariadb, libsqliteodbc, xdg-utils")
set(CPACK_STRIP_FILES ON)
include(CPack)
