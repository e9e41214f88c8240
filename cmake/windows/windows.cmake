# The Windows build, configured with the Windows Qt's qt-cmake (scripts/windows):
# Connector/C from its Windows build, the programs as window programs with a
# console twin each, and the DLLs they need beside them in bin/, both in the
# build tree (so that the tests run the programs there under Wine) and in the
# installed layout.
set(BAZA_WIN_MARIADB "" CACHE PATH "MariaDB Connector/C built for Windows")
set(_mariadb_lib ${BAZA_WIN_MARIADB}/lib/mariadb)
if(NOT EXISTS ${BAZA_WIN_MARIADB}/include/mariadb/mysql.h OR NOT EXISTS ${_mariadb_lib}/libmariadb.dll)
  message(FATAL_ERROR "BAZA_WIN_MARIADB must name Connector/C built for Windows (scripts/windows-sdk)")
endif()

# The name the Linux build gets from pkg-config, so that common/ links the same
# target on both platforms.
add_library(PkgConfig::MARIADB SHARED IMPORTED GLOBAL)
set_target_properties(PkgConfig::MARIADB PROPERTIES
  IMPORTED_LOCATION ${_mariadb_lib}/libmariadb.dll
  IMPORTED_IMPLIB ${_mariadb_lib}/liblibmariadb.dll.a
  INTERFACE_INCLUDE_DIRECTORIES ${BAZA_WIN_MARIADB}/include/mariadb)

# The DLLs beside the programs: MinGW's runtime, Qt, Connector/C and its
# authentication plugins (loaded by name from the program's folder), and Qt's
# platform and style plugins in their subfolders.
set(BAZA_WIN_RUNTIME_DLLS "")
foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
    OUTPUT_VARIABLE _path OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT IS_ABSOLUTE "${_path}" OR NOT EXISTS "${_path}")
    message(FATAL_ERROR "The MinGW runtime ${dll} was not found (${CMAKE_CXX_COMPILER})")
  endif()
  list(APPEND BAZA_WIN_RUNTIME_DLLS ${_path})
endforeach()
list(APPEND BAZA_WIN_RUNTIME_DLLS
  ${_mariadb_lib}/libmariadb.dll
  $<TARGET_FILE:Qt6::Core> $<TARGET_FILE:Qt6::Gui> $<TARGET_FILE:Qt6::Widgets>)
file(GLOB BAZA_WIN_MARIADB_PLUGINS ${_mariadb_lib}/plugin/*.dll)
set(BAZA_WIN_PLATFORM_PLUGINS
  $<TARGET_FILE:Qt6::QWindowsIntegrationPlugin> $<TARGET_FILE:Qt6::QOffscreenIntegrationPlugin>)
set(BAZA_WIN_STYLE_PLUGINS $<TARGET_FILE:Qt6::QWindowsVistaStylePlugin>)

set(_bin ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
add_custom_target(windows_runtime ALL
  COMMAND ${CMAKE_COMMAND} -E make_directory ${_bin}/platforms ${_bin}/styles
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${BAZA_WIN_RUNTIME_DLLS} ${BAZA_WIN_MARIADB_PLUGINS} ${_bin}
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${BAZA_WIN_PLATFORM_PLUGINS} ${_bin}/platforms
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${BAZA_WIN_STYLE_PLUGINS} ${_bin}/styles
  COMMENT "Copying the DLLs the programs need into bin/"
  VERBATIM)

install(FILES ${BAZA_WIN_RUNTIME_DLLS} ${BAZA_WIN_MARIADB_PLUGINS} DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${BAZA_WIN_PLATFORM_PLUGINS} DESTINATION ${CMAKE_INSTALL_BINDIR}/platforms)
install(FILES ${BAZA_WIN_STYLE_PLUGINS} DESTINATION ${CMAKE_INSTALL_BINDIR}/styles)

# Each program is a window program (no console window when started from
# Explorer or the Start menu) and has a console twin, <program>.com, built from
# the same sources: cmd.exe and PowerShell run the .com first when a script
# calls the program by name, so that its output reaches the console and the
# caller waits for its exit code.
function(baza_windows_program program)
  set_target_properties(${program} PROPERTIES WIN32_EXECUTABLE ON)
  get_target_property(_sources ${program} SOURCES)
  get_target_property(_dir ${program} SOURCE_DIR)
  get_target_property(_libraries ${program} LINK_LIBRARIES)
  set(_absolute "")
  foreach(_source IN LISTS _sources)
    if(NOT IS_ABSOLUTE ${_source})
      set(_source ${_dir}/${_source})
    endif()
    list(APPEND _absolute ${_source})
  endforeach()
  add_executable(${program}_console ${_absolute})
  target_link_libraries(${program}_console PRIVATE ${_libraries})
  # What a program does differently when it runs from a console or a script.
  target_compile_definitions(${program}_console PRIVATE BAZA_CONSOLE_PROGRAM)
  set_target_properties(${program}_console PROPERTIES OUTPUT_NAME ${program} SUFFIX .com)
  add_dependencies(${program} windows_runtime)
  install(TARGETS ${program}_console RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endfunction()
