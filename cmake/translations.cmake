# Our texts go through Qt's translation: the English source texts in the code,
# one translation file per language in translations/ (baza-tools_<lang>.ts),
# compiled by lrelease and built into the programs as a resource.
#
#   cmake --build build --target update_translations
# runs lupdate over the programs' sources and brings new texts into the files;
# a translator then fills them in with Qt Linguist. The build fails while a
# file has an unfinished translation or keeps one whose text has vanished from
# the sources.
#
# The Windows build has no Qt Linguist of its own: the tools are the host's,
# whose .qm files are the same on every platform.
if(CMAKE_CROSSCOMPILING AND NOT TARGET Qt6::lrelease)
  find_package(Qt6LinguistTools CONFIG REQUIRED
    PATHS ${QT_HOST_PATH_CMAKE_DIR} /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/cmake
          /usr/lib/x86_64-linux-gnu/cmake
    NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
else()
  find_package(Qt6 REQUIRED COMPONENTS LinguistTools)
endif()

file(GLOB BAZA_TS_FILES ${PROJECT_SOURCE_DIR}/translations/baza-tools_*.ts)
# The sources whose texts are translated: the libraries and the three programs
# (tests and benchmarks are not).
set(BAZA_TRANSLATED_DIRS common dbupgrade tariffload personsedit)
set(BAZA_TRANSLATED_SOURCES "")
foreach(dir IN LISTS BAZA_TRANSLATED_DIRS)
  file(GLOB_RECURSE _found CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/${dir}/*.cpp ${PROJECT_SOURCE_DIR}/${dir}/*.h)
  list(APPEND BAZA_TRANSLATED_SOURCES ${_found})
endforeach()
# lupdate reads the list from a file (one path a line).
set(BAZA_TRANSLATED_SOURCES_FILE ${CMAKE_BINARY_DIR}/translated-sources.txt)
string(REPLACE ";" "\n" _lines "${BAZA_TRANSLATED_SOURCES}")
file(CONFIGURE OUTPUT ${BAZA_TRANSLATED_SOURCES_FILE} CONTENT "${_lines}\n")
set(BAZA_LUPDATE_OPTIONS -locations none -no-ui-lines)

function(baza_add_translations target)
  qt_add_translations(${target}
    TS_FILES ${BAZA_TS_FILES}
    SOURCES ${BAZA_TRANSLATED_SOURCES}
    RESOURCE_PREFIX /i18n
    LUPDATE_OPTIONS ${BAZA_LUPDATE_OPTIONS} -no-obsolete
    LRELEASE_OPTIONS -silent)

  # lupdate into a copy of each file: what it would add or mark vanished is
  # what the file lacks.
  set(_stamps "")
  foreach(ts IN LISTS BAZA_TS_FILES)
    get_filename_component(_name ${ts} NAME)
    set(_stamp ${CMAKE_CURRENT_BINARY_DIR}/translations-checked/${_name}.stamp)
    add_custom_command(OUTPUT ${_stamp}
      COMMAND ${CMAKE_COMMAND}
        -DLUPDATE=$<TARGET_FILE:Qt6::lupdate>
        -DTS_FILE=${ts}
        -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/translations-checked
        -DSOURCES_FILE=${BAZA_TRANSLATED_SOURCES_FILE}
        "-DOPTIONS=${BAZA_LUPDATE_OPTIONS}"
        -DSTAMP=${_stamp}
        -P ${PROJECT_SOURCE_DIR}/cmake/check-translations.cmake
      DEPENDS ${ts} ${BAZA_TRANSLATED_SOURCES} ${BAZA_TRANSLATED_SOURCES_FILE}
              ${PROJECT_SOURCE_DIR}/cmake/check-translations.cmake
      COMMENT "Checking that every text has its translation in ${_name}"
      VERBATIM)
    list(APPEND _stamps ${_stamp})
  endforeach()
  add_custom_target(${target}_translations_checked ALL DEPENDS ${_stamps})
  add_dependencies(${target} ${target}_translations_checked)
endfunction()
