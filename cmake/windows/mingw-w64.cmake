# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 (the posix thread
# model, which std::thread and Qt need). Used to build Qt and Connector/C for
# Windows; the programs themselves are configured with that Qt's qt-cmake,
# which chain-loads this file from the copy kept beside the built Qt.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)

set(BAZA_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${BAZA_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${BAZA_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${BAZA_MINGW_TRIPLET}-windres)

# Only the MinGW sysroot: Qt and Connector/C are named by their own prefixes,
# so a stray build elsewhere is never picked up by a search.
set(CMAKE_FIND_ROOT_PATH /usr/${BAZA_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
