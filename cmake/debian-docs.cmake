# The documents Debian asks of every package, from packaging/:
#   share/doc/baza-tools/copyright      the licence, machine-readable (copyright)
#   share/doc/baza-tools/changelog.gz   the changelog kept in the tree (changelog),
#                                       its top entry carrying the project's version
#   share/lintian/overrides/baza-tools  lintian's overrides (lintian-overrides),
#                                       in the Debian package only
# baza-tools is a native package (the packaging is the project's own, its
# version has no Debian revision), so the changelog is changelog.gz rather
# than changelog.Debian.gz.

find_program(BAZA_GZIP gzip REQUIRED)
set(BAZA_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)
set(changelog ${CMAKE_BINARY_DIR}/packaging/changelog)
add_custom_command(
  OUTPUT ${changelog}.gz
  COMMAND ${CMAKE_COMMAND} -E copy ${BAZA_PACKAGING_DIR}/changelog ${changelog}
  COMMAND ${BAZA_GZIP} -9nf ${changelog}
  DEPENDS ${BAZA_PACKAGING_DIR}/changelog
  COMMENT "Compressing the changelog"
  VERBATIM)
add_custom_target(changelog ALL DEPENDS ${changelog}.gz)

install(FILES ${BAZA_PACKAGING_DIR}/copyright ${changelog}.gz
  DESTINATION ${CMAKE_INSTALL_DOCDIR})
# A component of its own, left out of a plain cmake --install; cmake/package.cmake
# adds it to the package.
install(FILES ${BAZA_PACKAGING_DIR}/lintian-overrides
  DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME ${PROJECT_NAME}
  COMPONENT lintian EXCLUDE_FROM_ALL)
