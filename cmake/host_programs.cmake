# Programs of the build machine that the build runs as it builds: the arm
# table's seeds (scene/) and the frame the Windows icon is cut from
# (cmake/windows.cmake), which are the same on every machine. A native build
# runs its own. A build for another machine, or with the other extended
# type, runs those of the native build named by SELVANE_HOST_BUILD, or else
# those of one native build made inside it (host/) for all of them.
#
#   selvane_host_program(var target folder)
#
# sets var to the program to run, var_DEPENDS to what a command that runs it
# depends on, and var_BUILT_HERE to whether it is this build's own target.
# folder is where the target is made, from the top of the sources.
include(ExternalProject)

function(selvane_host_program var target folder)
  set(built_here FALSE)
  if(SELVANE_HOST_BUILD)
    set(program ${SELVANE_HOST_BUILD}/${folder}/${target})
    if(NOT EXISTS ${program})
      message(FATAL_ERROR "${program} is needed to build: build the target ${target} in ${SELVANE_HOST_BUILD}")
    endif()
    set(depends ${program})
  elseif(CMAKE_CROSSCOMPILING)
    set(program ${PROJECT_BINARY_DIR}/host/${folder}/${target})
    get_property(targets GLOBAL PROPERTY SELVANE_HOST_TARGETS)
    if(NOT targets)
      # Made once every program is asked for, at the end of the top folder.
      cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL selvane_add_host_build)
    endif()
    set_property(GLOBAL APPEND PROPERTY SELVANE_HOST_TARGETS ${target})
    set_property(GLOBAL APPEND PROPERTY SELVANE_HOST_PROGRAMS ${program})
    set(depends selvane_host ${program})
  else()
    set(program $<TARGET_FILE:${target}>)
    set(depends ${target})
    set(built_here TRUE)
  endif()
  set(${var} ${program} PARENT_SCOPE)
  set(${var}_DEPENDS ${depends} PARENT_SCOPE)
  set(${var}_BUILT_HERE ${built_here} PARENT_SCOPE)
endfunction()

# The native build inside this one: the programs asked for, and nothing else.
function(selvane_add_host_build)
  get_property(targets GLOBAL PROPERTY SELVANE_HOST_TARGETS)
  get_property(programs GLOBAL PROPERTY SELVANE_HOST_PROGRAMS)
  set(host_dir ${PROJECT_BINARY_DIR}/host)
  ExternalProject_Add(selvane_host
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${host_dir}
    CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release -DSELVANE_BUILD_WINDOW=OFF -DSELVANE_BUILD_TESTS=OFF
               -DSELVANE_BUILD_BENCH=OFF
    BUILD_COMMAND ${CMAKE_COMMAND} --build ${host_dir} --target ${targets}
    BUILD_BYPRODUCTS ${programs}
    INSTALL_COMMAND ""
    BUILD_ALWAYS TRUE
    EXCLUDE_FROM_ALL TRUE)
endfunction()
