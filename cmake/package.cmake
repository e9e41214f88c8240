# The Debian package, made by CPack from the install rules (scripts/package):
# baza-tools_<VERSION>_<arch>.deb, installed under /usr, its dependencies
# computed by dpkg-shlibdeps from the programs' libraries; besides the install
# tree's files it holds lintian's overrides.

set(BAZA_PACKAGE_MAINTAINER "baza-tools maintainers <maintainers@baza-tools.org>"
  CACHE STRING "Maintainer field of the Debian package: name <e-mail>")
# A build tree configured before keeps the former default, an address on
# localhost that lintian refuses, in its cache: that one is replaced, a value
# of a site's own is kept.
if(BAZA_PACKAGE_MAINTAINER STREQUAL "baza-tools maintainers <baza-tools@localhost>")
  set_property(CACHE BAZA_PACKAGE_MAINTAINER
    PROPERTY VALUE "baza-tools maintainers <maintainers@baza-tools.org>")
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "maintenance programs for the databases of a customs and invoicing application")
set(CPACK_PACKAGE_DESCRIPTION
  "Three Qt programs over MariaDB Connector/C that maintain the MySQL databases
of the customs-declaration and invoicing application (baza, baza1):
 dbupgrade   brings the databases to release ${PROJECT_VERSION};
 tariffload  loads the 2019 customs tariff into tarifi;
 personsedit edits the application's users.
The connection settings come from a MySQL option file.")
set(CPACK_PACKAGE_CONTACT ${BAZA_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${BAZA_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION database)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Everything a plain install has, and lintian's overrides (cmake/debian-docs.cmake).
set(CPACK_INSTALL_CMAKE_PROJECTS
  "${CMAKE_BINARY_DIR};${PROJECT_NAME};ALL;/"
  "${CMAKE_BINARY_DIR};${PROJECT_NAME};lintian;/")

include(CPack)
