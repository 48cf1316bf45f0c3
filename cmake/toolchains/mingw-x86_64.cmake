# Cross build for Windows on x86_64 with Debian's mingw-w64 (g++-mingw-w64-x86-64),
# the POSIX thread flavour (its C++ runtime has the whole thread library).
# Programs are linked statically, so each .exe runs on a bare Windows.
#
#   cmake -S . -B build-win-x86_64 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-x86_64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(SELVANE_MINGW_TRIPLET x86_64-w64-mingw32)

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

# Programs built here run under Wine when a build step or a test needs them.
find_program(SELVANE_WINE wine)
if(SELVANE_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${SELVANE_WINE})
endif()
