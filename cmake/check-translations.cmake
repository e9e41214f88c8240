# cmake -DLUPDATE=... -DTS_FILE=... -DWORK_DIR=... -DSOURCES_FILE=... -DOPTIONS=... -DSTAMP=... -P
# Fails when the translation file lacks a translation of a text in the
# sources, holds an unfinished one, or keeps one whose text has vanished.
get_filename_component(name ${TS_FILE} NAME)
file(MAKE_DIRECTORY ${WORK_DIR})
set(copy ${WORK_DIR}/${name})
file(COPY_FILE ${TS_FILE} ${copy})
execute_process(COMMAND ${LUPDATE} -silent ${OPTIONS} @${SOURCES_FILE} -ts ${copy}
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "lupdate failed on ${name}:\n${output}")
endif()

file(READ ${copy} ts)
string(REPLACE "&apos;" "'" ts "${ts}")
string(REPLACE "&quot;" "\"" ts "${ts}")
string(REPLACE "&amp;" "&" ts "${ts}")
# Semicolons and brackets would split or join CMake's list items.
string(REPLACE ";" "," ts "${ts}")
string(REPLACE "[" "(" ts "${ts}")
string(REPLACE "]" ")" ts "${ts}")
string(REGEX MATCHALL "<message[ >]" openings "${ts}")
list(LENGTH openings expected)
set(problems "")
# One message per match: its source and what is wrong with it.
string(REGEX MATCHALL "<message[^>]*>[^<]*<source>[^<]*</source>([^<]|<[^/]|</[^m])*</message>" messages "${ts}")
foreach(message IN LISTS messages)
  string(REGEX MATCH "<source>([^<]*)</source>" _ "${message}")
  set(source "${CMAKE_MATCH_1}")
  if(message MATCHES "type=\"unfinished\"")
    list(APPEND problems "not translated (or unfinished): ${source}")
  elseif(message MATCHES "type=\"(vanished|obsolete)\"")
    list(APPEND problems "no longer in the sources: ${source}")
  elseif(message MATCHES "<translation></translation>|<numerusform></numerusform>")
    list(APPEND problems "empty translation: ${source}")
  endif()
endforeach()
list(LENGTH messages found)
if(NOT found EQUAL expected)
  message(FATAL_ERROR "${name}: read ${found} of its ${expected} messages; is it lupdate's form?")
endif()
if(problems)
  string(REPLACE ";" "\n  " shown "${problems}")
  message(FATAL_ERROR
    "translations/${name} does not match the texts of the sources:\n  ${shown}\n"
    "Run `cmake --build <build dir> --target update_translations`, translate the new texts "
    "with Qt Linguist (linguist translations/${name}) and build again.")
endif()
file(TOUCH ${STAMP})
