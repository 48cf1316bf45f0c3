# Programs that anyone who builds the same commit gets bit for bit, wherever
# and whenever they build it (the packages made of them: package_dates.cmake).
#
# No path of the build machine: whatever names a file (__FILE__, a debug
# section) names it from the top of the sources or of the build. (The build
# may lie inside the sources, as build/ does: the map given last is tried
# first, so the build's own comes second.)
add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}=.
  -ffile-prefix-map=${PROJECT_BINARY_DIR}=.)

# No time of the build: GNU ld writes the time of the link into a Windows
# program's header (and the checksum that covers it); none is written, as
# Windows needs none for a program.
if(WIN32 AND CMAKE_CXX_COMPILER_ID STREQUAL GNU)
  add_link_options(LINKER:--no-insert-timestamp)
endif()
