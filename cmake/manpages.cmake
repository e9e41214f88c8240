# The manual pages of the three programs, section 1, made at build time by
# help2man from each program's own --help and --version and the sections in
# packaging/man/ (settings.h2m shared by all three, <program>.h2m its own).
# They land gzipped in share/man/man1/ of the build tree, as installed.
#
# Linux only: help2man runs the freshly built programs, which a cross build
# cannot. --help and --version need no display.

if(CMAKE_CROSSCOMPILING)
  message(STATUS "Cross build: no manual pages, help2man cannot run the programs")
  return()
endif()
find_program(BAZA_HELP2MAN help2man)
find_program(BAZA_GZIP gzip)
if(NOT BAZA_HELP2MAN OR NOT BAZA_GZIP)
  message(FATAL_ERROR "help2man and gzip make the manual pages; scripts/deps installs them")
endif()

set(BAZA_MAN_SOURCE_DIR ${PROJECT_SOURCE_DIR}/packaging/man)
set(BAZA_MAN_BUILD_DIR ${CMAKE_BINARY_DIR}/share/man/man1)

# The pages carry the date of the changelog's top entry rather than the day of
# the build, so that the same tree makes the same pages.
set(BAZA_CHANGELOG ${PROJECT_SOURCE_DIR}/packaging/changelog)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${BAZA_CHANGELOG})
find_program(BAZA_DPKG_PARSECHANGELOG dpkg-parsechangelog)
set(BAZA_MAN_DATE_ENV)
if(BAZA_DPKG_PARSECHANGELOG)
  execute_process(
    COMMAND ${BAZA_DPKG_PARSECHANGELOG} -l ${BAZA_CHANGELOG} -S Timestamp
    OUTPUT_VARIABLE BAZA_CHANGELOG_TIMESTAMP OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE parse_result)
  if(parse_result EQUAL 0 AND BAZA_CHANGELOG_TIMESTAMP MATCHES "^[0-9]+$")
    set(BAZA_MAN_DATE_ENV SOURCE_DATE_EPOCH=${BAZA_CHANGELOG_TIMESTAMP})
  endif()
endif()

set(man_pages)
foreach(program dbupgrade tariffload personsedit)
  if(NOT TARGET ${program})
    continue()
  endif()
  set(page ${BAZA_MAN_BUILD_DIR}/${program}.1)
  add_custom_command(
    OUTPUT ${page}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${BAZA_MAN_BUILD_DIR}
    COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY
            ${BAZA_MAN_DATE_ENV}
            ${BAZA_HELP2MAN} --no-info --section=1 --locale=C.UTF-8
            --include=${BAZA_MAN_SOURCE_DIR}/settings.h2m
            --include=${BAZA_MAN_SOURCE_DIR}/${program}.h2m
            --output=${page} $<TARGET_FILE:${program}>
    # -n: no name or time stamp in the gzip header.
    COMMAND ${BAZA_GZIP} -9nf ${page}
    DEPENDS ${program} ${BAZA_MAN_SOURCE_DIR}/${program}.h2m
            ${BAZA_MAN_SOURCE_DIR}/settings.h2m ${BAZA_CHANGELOG}
    COMMENT "Making the manual page ${program}(1)"
    VERBATIM)
  list(APPEND man_pages ${page}.gz)
endforeach()
add_custom_target(man_pages ALL DEPENDS ${man_pages})

install(FILES ${man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
