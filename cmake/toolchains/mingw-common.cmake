# What both Windows cross builds share; mingw-x86_64.cmake and
# mingw-i686.cmake set SELVANE_MINGW_TRIPLET and the processor, then include
# this. Debian's mingw-w64 in its POSIX thread flavour (its C++ runtime has
# the whole thread library); programs linked statically, so each .exe runs
# on a bare Windows.
set(CMAKE_SYSTEM_NAME Windows)

set(CMAKE_C_COMPILER ${SELVANE_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${SELVANE_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${SELVANE_MINGW_TRIPLET}-windres)

# Headers and libraries of the target only; programs (netpbm, icotool) of
# the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${SELVANE_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Programs built here run under Wine when a build step or a test needs them:
# Wine's own loader for the target (mingw-x86_64.cmake and mingw-i686.cmake
# name it), which runs the program in the process it starts, so a test that
# signals that process signals the program. Never Debian's `wine` wrapper:
# it picks the 32-bit loader whenever wine32 is installed, which runs
# nowhere the kernel runs no 32-bit code, and it starts the program
# elsewhere. The 64-bit loader and the server are named too, for the
# programs Wine starts in turn (WINELOADER, WINESERVER) and for Wine's own
# programs (wineboot.exe, winepath.exe, reg.exe run by the loader).
find_program(SELVANE_WINE NAMES ${SELVANE_WINE_LOADER} PATHS /usr/lib/wine NO_DEFAULT_PATH)
find_program(SELVANE_WINE64 NAMES wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
find_program(SELVANE_WINESERVER NAMES wineserver64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
if(SELVANE_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${SELVANE_WINE})
endif()
