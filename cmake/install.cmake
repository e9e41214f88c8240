# The installed layout, the same wherever the prefix is and however it moves:
#   bin/                    the three programs
#   share/baza-tools/       their data: the tariff sample, and the place where a
#                           site puts the official list (tariff_2019.txt)
#   share/doc/baza-tools/   README.md and the tariff data's README
# and on Linux besides (cmake/manpages.cmake, cmake/debian-docs.cmake):
#   share/man/man1/         the programs' manual pages, gzipped
#   share/doc/baza-tools/   copyright and changelog.gz
# The programs find their data from their own folder (bin/../share/baza-tools),
# so a build tree, an installed prefix and an unpacked package all work alike.
#
# No RPATH: the programs link the static baza_common and otherwise only system
# libraries, which the dynamic loader finds by itself, and CMake gives installed
# binaries no RPATH unless CMAKE_INSTALL_RPATH names one.

set(BAZA_DATA_INSTALL_DIR ${CMAKE_INSTALL_DATADIR}/baza-tools)

foreach(program dbupgrade tariffload personsedit)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()

install(FILES ${PROJECT_SOURCE_DIR}/tariffload/data/tariff_2019.sample.txt
  DESTINATION ${BAZA_DATA_INSTALL_DIR})
install(FILES ${PROJECT_SOURCE_DIR}/cmake/data-folder-README.txt
  DESTINATION ${BAZA_DATA_INSTALL_DIR} RENAME README.txt)

install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${PROJECT_SOURCE_DIR}/tariffload/data/README.md
  DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME README.tariff.md)

# Linux only: the manual pages and the documents of the Debian package.
if(NOT WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/manpages.cmake)
  include(${CMAKE_CURRENT_LIST_DIR}/debian-docs.cmake)
endif()
