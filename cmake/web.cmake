# What every program of a build for the web gets (included by the top level
# when the compiler is emscripten): the browser's page is the one program
# marked SELVANE_BROWSER_PAGE; every other program (the renderer, the facts,
# the test binaries) runs under Node with the real file system and its exit
# status, as a native program runs.
#
# Errors are C++ exceptions, caught where the toolkit dispatches an event and
# in the renderer's main: emscripten's own catching (JavaScript's exceptions)
# is on for every file, since the page's waits (Asyncify, see
# platform/web/CMakeLists.txt) cannot unwind through WebAssembly's own.
add_compile_options(-fexceptions)
add_link_options(-fexceptions -sALLOW_MEMORY_GROWTH=1)
# Small before fast, in the compiler and in the optimiser at link time: the
# page is downloaded, and the frame step spends its time in a few loops that
# -Os keeps as they are. (Options of the build type come before these.)
add_compile_options($<$<CONFIG:Release>:-Os>)
add_link_options($<$<CONFIG:Release>:-Os>)
set(node_program "$<NOT:$<BOOL:$<TARGET_PROPERTY:SELVANE_BROWSER_PAGE>>>")
add_link_options("$<${node_program}:-sNODERAWFS=1>" "$<${node_program}:-sEXIT_RUNTIME=1>"
  "$<${node_program}:-sENVIRONMENT=node>"
  "$<${node_program}:SHELL:--pre-js ${CMAKE_CURRENT_LIST_DIR}/web_node_streams.js>")
