# What the Debian package installs beyond the binary, and the package itself
# (scripts/package runs cpack). Dependencies come from the binary's shared
# libraries (dpkg-shlibdeps), plus what the program loads at run time.

set(FORMQUILL_APP_ID org.example.formquill)
# The day the version in project(VERSION) was released, for the metadata.
set(FORMQUILL_RELEASE_DATE 2026-12-16)
configure_file(resources/desktop/${FORMQUILL_APP_ID}.metainfo.xml
  ${CMAKE_BINARY_DIR}/package/${FORMQUILL_APP_ID}.metainfo.xml @ONLY)
configure_file(resources/formquill.1 ${CMAKE_BINARY_DIR}/package/formquill.1 @ONLY)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/package/formquill.1.gz
  COMMAND gzip -9 -n -f -k ${CMAKE_BINARY_DIR}/package/formquill.1
  DEPENDS ${CMAKE_BINARY_DIR}/package/formquill.1
  VERBATIM)
add_custom_target(man_page ALL DEPENDS ${CMAKE_BINARY_DIR}/package/formquill.1.gz)

install(DIRECTORY resources/templates/ DESTINATION ${CMAKE_INSTALL_DATADIR}/formquill/templates)
install(FILES resources/desktop/${FORMQUILL_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_BINARY_DIR}/package/${FORMQUILL_APP_ID}.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES resources/desktop/formquill.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${CMAKE_BINARY_DIR}/package/formquill.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# bash-completion's completionsdir under the prefix (pkg-config --variable=completionsdir
# bash-completion: /usr/share/bash-completion/completions), where it loads a command's file on first use.
install(FILES resources/completion/formquill DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME formquill)
set(CPACK_PACKAGE_VENDOR "Veldant Software")
set(CPACK_PACKAGE_CONTACT "Veldant Software <info@formquill.example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "database tool: browse tables, run SQL, generate forms and pages")
set(CPACK_PACKAGE_DESCRIPTION
  "A desktop tool for database developers: lists a database's tables, opens them in grid windows, runs SQL
statements and scripts, exports rows to tab-separated text and generates Visual Basic 6 forms and classic ASP
pages from a record source. SQLite is built in; other databases are reached through unixODBC. A headless
command line does the same for scripts and CI.")
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION database)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://formquill.example.org/")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time, so dpkg-shlibdeps cannot see them: Qt's platform
# plugins (no window opens without one) and the ODBC drivers.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "odbc-postgresql, odbc-mariadb, libsqliteodbc, xdg-utils")
set(CPACK_STRIP_FILES ON)
include(CPack)
