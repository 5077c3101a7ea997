# A Debian package of the installed program (scripts/package builds it):
# cpack -G DEB in a release build directory.
set(CPACK_PACKAGE_NAME mailvane)
set(CPACK_PACKAGE_VENDOR "Mailvane developers")
set(CPACK_PACKAGE_CONTACT "Mailvane developers <dev@mailvane.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop client for a temporary-mailbox service")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://mailvane.github.io/")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
# The package installs into /usr; the tree inside keeps the GNU layout.
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)

set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Mailvane developers <dev@mailvane.invalid>")
set(CPACK_DEBIAN_PACKAGE_SECTION mail)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://mailvane.github.io/")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# libcurl is loaded on the first request, not linked, so dpkg-shlibdeps
# cannot see it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libcurl4 (>= ${CURL_VERSION_STRING})")
# The long description; CPack puts the summary above it as its first line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Mailvane gets a throw-away mail address from a public temporary-mailbox
service and keeps it between runs. Its inbox can refresh itself every five
seconds; mails show as plain text or as HTML rendered with remote content
blocked; mails can be deleted, and answered anonymously after a captcha.
The service and an optional HTTP or SOCKS proxy are read from the
program's configuration file.")

# Debian wants the licence and a changelog among the package's documents,
# and a manual page for the program; both compressed, without time stamps.
set(mailvane_doc_dir ${CMAKE_INSTALL_DATADIR}/doc/mailvane)
install(FILES ${PROJECT_SOURCE_DIR}/data/debian/copyright DESTINATION ${mailvane_doc_dir})
set(mailvane_packaging ${PROJECT_BINARY_DIR}/packaging)
configure_file(${PROJECT_SOURCE_DIR}/data/debian/changelog.in ${mailvane_packaging}/changelog @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/data/mailvane.1 ${mailvane_packaging}/mailvane.1 @ONLY)
foreach(file changelog mailvane.1)
  add_custom_command(OUTPUT ${mailvane_packaging}/${file}.gz
    COMMAND gzip -n -9 -c ${mailvane_packaging}/${file} > ${mailvane_packaging}/${file}.gz
    DEPENDS ${mailvane_packaging}/${file} VERBATIM)
endforeach()
add_custom_target(mailvane_compressed_docs ALL
  DEPENDS ${mailvane_packaging}/changelog.gz ${mailvane_packaging}/mailvane.1.gz)
# The version has no Debian revision: a native package, whose changelog is
# changelog.gz.
install(FILES ${mailvane_packaging}/changelog.gz DESTINATION ${mailvane_doc_dir})
install(FILES ${mailvane_packaging}/mailvane.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

include(CPack)
