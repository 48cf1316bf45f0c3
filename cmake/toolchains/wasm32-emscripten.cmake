# Building for the browser and for Node with Debian's emscripten: the page
# (selvane.html, .js, .wasm) and, run under Node, the renderer and the test
# binaries that the web build checks with.
#
#   cmake -S . -B build-web -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/wasm32-emscripten.cmake
#
# Debian's emscripten builds nothing at link time (its cache is frozen) and
# fetches nothing, so only what its cache already holds is linked: no ports.
set(SELVANE_EMSCRIPTEN_ROOT /usr/share/emscripten CACHE PATH "Where emscripten is installed")
include(${SELVANE_EMSCRIPTEN_ROOT}/cmake/Modules/Platform/Emscripten.cmake)

# Emscripten's JavaScript optimiser needs acorn, which Debian installs for
# Node (node-acorn) where Node finds it only through NODE_PATH: every link
# runs with it.
set(SELVANE_NODE_MODULES /usr/share/nodejs CACHE PATH "Node's modules from Debian (acorn)")
set(CMAKE_CXX_LINKER_LAUNCHER env NODE_PATH=${SELVANE_NODE_MODULES})
set(CMAKE_C_LINKER_LAUNCHER env NODE_PATH=${SELVANE_NODE_MODULES})

# Programs built for Node run under it: its fetch cannot load a .wasm from a
# file path, so it is turned off and Node's file system loads it instead.
find_program(SELVANE_NODE NAMES node nodejs REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${SELVANE_NODE} --no-experimental-fetch CACHE STRING "" FORCE)

# stb_image_write is one header with no code to link, the same for every
# target: the build machine's (libstb-dev), outside emscripten's sysroot, to
# which every search is confined.
set(SELVANE_STB_INCLUDE_DIR /usr/include/stb CACHE PATH "Where stb_image_write.h is")
