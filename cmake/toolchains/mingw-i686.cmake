# Cross build for 32-bit Windows with Debian's mingw-w64 (g++-mingw-w64-i686).
# (Doubles go in SSE2 registers, as on x86-64: cmake/extended_format.cmake
# asks for that on every 32-bit x86 target. Real stays the x87's long double.)
#
#   cmake -S . -B build-win-i686 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-i686.cmake
set(CMAKE_SYSTEM_PROCESSOR i686)
set(SELVANE_MINGW_TRIPLET i686-w64-mingw32)
set(SELVANE_WINE_LOADER wine)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
