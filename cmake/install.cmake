# Installing Selvane as a desktop program, and packaging it for Debian.
#
#   cmake --install build --prefix P   P/bin/selvane, P/bin/selvane-render, the
#                                      launcher, the icon, the AppStream
#                                      metadata, the manual pages, the
#                                      licence and changelog in
#                                      P/share/doc/selvane, and selvane as an
#                                      xscreensaver hack (see below)
#   cpack -G DEB (in build)            selvane_<version>_<arch>.deb
#
# The windowed program, its launcher, icon and manual page come along only when
# it is built (SELVANE_BUILD_WINDOW); the renderer always does.

# How the project is reached and known, for every package: the contact (the
# Debian Maintainer, the installer's Contact), the web address (the AppStream
# homepage and screenshot, the installer's "more information") and the id
# desktops and software centres know the program by (the launcher's and the
# AppStream file's names). The project has no web site or domain of its own
# yet, so the address is under a name reserved for that case (.example);
# the id is its reverse. Change the three together when it has one.
set(SELVANE_CONTACT_NAME "Selvane developers")
set(SELVANE_CONTACT_ADDRESS "selvane@selvane.example")
set(SELVANE_HOMEPAGE "https://selvane.example/")
set(SELVANE_APP_ID example.selvane.Selvane)

# Every package the same bytes from the same commit, wherever, whenever and
# by whomever it is made: the date cpack gives every package
# (package_epoch.cmake), the staged files dated by it and what the packaging
# tools leave to chance normalised (package_reproducible.cmake).
set(CPACK_SELVANE_SOURCE_DIR ${PROJECT_SOURCE_DIR})
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/package_epoch.cmake)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/package_reproducible.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/package_reproducible.cmake)

if(EMSCRIPTEN)
  # The page and its zip: cmake/web_install.cmake.
  include(${CMAKE_CURRENT_LIST_DIR}/web_install.cmake)
  return()
endif()

# The icon's pictures: a frame of the animation, made by a renderer, cut out
# and scaled to each size with netpbm (make_icons.cmake).
#   selvane_icon_pictures(outputs DIR dir SIZES size... RENDER program
#                         [DEPENDS ...] COMMENT text)
# sets outputs to the pictures, dir/hicolor/NxN/apps/selvane.png, in the
# order of the sizes. SELVANE_ICON_TOOLS_FOUND says whether netpbm is there.
set(SELVANE_ICON_TOOLS_FOUND TRUE)
foreach(tool pngtopam pamcut pamscale pnmtopng)
  string(TOUPPER ${tool} var)
  find_program(SELVANE_${var} ${tool})
  if(NOT SELVANE_${var})
    set(SELVANE_ICON_TOOLS_FOUND FALSE)
  endif()
endforeach()
function(selvane_icon_pictures outputs)
  cmake_parse_arguments(I "" "DIR;RENDER;COMMENT" "SIZES;DEPENDS" ${ARGN})
  set(pictures)
  foreach(size IN LISTS I_SIZES)
    list(APPEND pictures ${I_DIR}/hicolor/${size}x${size}/apps/selvane.png)
  endforeach()
  add_custom_command(OUTPUT ${pictures}
    COMMAND ${CMAKE_COMMAND}
      -DRENDER=${I_RENDER}
      -DOUT_DIR=${I_DIR}
      "-DSIZES=${I_SIZES}"
      -DPNGTOPAM=${SELVANE_PNGTOPAM} -DPAMCUT=${SELVANE_PAMCUT}
      -DPAMSCALE=${SELVANE_PAMSCALE} -DPNMTOPNG=${SELVANE_PNMTOPNG}
      -P ${PROJECT_SOURCE_DIR}/cmake/make_icons.cmake
    DEPENDS ${I_DEPENDS} ${PROJECT_SOURCE_DIR}/cmake/make_icons.cmake
    COMMENT "${I_COMMENT}"
    VERBATIM)
  set(${outputs} ${pictures} PARENT_SCOPE)
endfunction()

if(WIN32)
  # A folder of programs, an installer and a zip: cmake/windows.cmake.
  include(${CMAKE_CURRENT_LIST_DIR}/windows.cmake)
  return()
endif()

include(GNUInstallDirs)

set(SELVANE_DATA_DIR ${PROJECT_SOURCE_DIR}/data)
set(SELVANE_SHARE_DIR ${PROJECT_BINARY_DIR}/share)

install(TARGETS selvane-render RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The release history, in Debian's changelog format (data/debian/changelog).
# Its newest entry is the release being built: its version must be the
# project's, and its date is the release date the AppStream file gives.
file(STRINGS ${SELVANE_DATA_DIR}/debian/changelog changelog_lines)
list(GET changelog_lines 0 changelog_top)
string(REPLACE "." "\\." version_pattern ${PROJECT_VERSION})
if(NOT changelog_top MATCHES "^selvane \\(${version_pattern}\\) ")
  message(FATAL_ERROR "data/debian/changelog begins with \"${changelog_top}\": "
    "its newest entry must be the project's version ${PROJECT_VERSION} (add an entry for it)")
endif()
foreach(line IN LISTS changelog_lines)
  if(line MATCHES "^ -- .*>  [A-Z][a-z][a-z], ([0-9][0-9]?) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
    set(day ${CMAKE_MATCH_1})
    set(month_name ${CMAKE_MATCH_2})
    set(year ${CMAKE_MATCH_3})
    break()
  endif()
endforeach()
set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(FIND months "${month_name}" month)
if(NOT DEFINED year OR month EQUAL -1)
  message(FATAL_ERROR "data/debian/changelog: the newest entry has no date line that can be read")
endif()
math(EXPR month "${month} + 1" OUTPUT_FORMAT DECIMAL)
if(month LESS 10)
  set(month 0${month})
endif()
if(day LESS 10)
  set(day 0${day})
endif()
set(SELVANE_RELEASE_DATE ${year}-${month}-${day})

# The licence (Debian's machine-readable form: the project's and that of what
# selvane-render has compiled in) and the changelog, where Debian keeps them.
set(SELVANE_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/selvane)
configure_file(${SELVANE_DATA_DIR}/debian/copyright.in ${SELVANE_SHARE_DIR}/doc/copyright @ONLY)
install(FILES ${SELVANE_SHARE_DIR}/doc/copyright DESTINATION ${SELVANE_DOC_DIR})
find_program(SELVANE_GZIP gzip)
set(changelog ${SELVANE_SHARE_DIR}/doc/changelog)
configure_file(${SELVANE_DATA_DIR}/debian/changelog ${changelog} COPYONLY)
if(SELVANE_GZIP)
  add_custom_command(OUTPUT ${changelog}.gz
    COMMAND ${SELVANE_GZIP} -9nkf ${changelog}
    DEPENDS ${changelog}
    COMMENT "Compressing the changelog"
    VERBATIM)
  add_custom_target(selvane_changelog ALL DEPENDS ${changelog}.gz)
  set(changelog ${changelog}.gz)
endif()
install(FILES ${changelog} DESTINATION ${SELVANE_DOC_DIR})

# Manual pages, with the version filled in, compressed as Debian keeps them.
set(man_pages selvane-render)
if(TARGET selvane)
  list(APPEND man_pages selvane)
endif()
set(man_outputs)
foreach(page IN LISTS man_pages)
  set(man_page ${SELVANE_SHARE_DIR}/man/man1/${page}.1)
  configure_file(${SELVANE_DATA_DIR}/${page}.1 ${man_page} @ONLY)
  if(SELVANE_GZIP)
    add_custom_command(OUTPUT ${man_page}.gz
      COMMAND ${SELVANE_GZIP} -9nkf ${man_page}
      DEPENDS ${man_page}
      COMMENT "Compressing the manual page ${page}(1)"
      VERBATIM)
    list(APPEND man_outputs ${man_page}.gz)
    set(man_page ${man_page}.gz)
  endif()
  install(FILES ${man_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
add_custom_target(selvane_man_pages ALL DEPENDS ${man_outputs})

if(TARGET selvane)
  install(TARGETS selvane RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # The launcher and the AppStream metadata that software centres list the
  # program by, both named by the program's id.
  install(FILES ${SELVANE_DATA_DIR}/selvane.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
    RENAME ${SELVANE_APP_ID}.desktop)
  set(metainfo ${SELVANE_SHARE_DIR}/metainfo/${SELVANE_APP_ID}.metainfo.xml)
  configure_file(${SELVANE_DATA_DIR}/selvane.metainfo.xml.in ${metainfo} @ONLY)
  install(FILES ${metainfo} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

  # selvane as an xscreensaver hack: where Debian's xscreensaver looks for
  # its hacks (libexec/xscreensaver, which it puts first on the hack's PATH),
  # the program itself by a relative link, so one binary serves both; and
  # its settings file where xscreensaver-settings reads the hacks' names and
  # descriptions (share/xscreensaver/config, named by the hack). The user
  # adds "selvane --root" to the programs in ~/.xscreensaver: the system's
  # list is xscreensaver's own configuration file, not ours to change.
  set(hack_link ${SELVANE_SHARE_DIR}/xscreensaver/selvane)
  file(MAKE_DIRECTORY ${SELVANE_SHARE_DIR}/xscreensaver)
  file(CREATE_LINK ../../${CMAKE_INSTALL_BINDIR}/selvane ${hack_link} SYMBOLIC)
  install(FILES ${hack_link} DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/xscreensaver)
  install(FILES ${SELVANE_DATA_DIR}/xscreensaver/selvane.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/xscreensaver/config)

  # The icon: a frame of the animation, made by the renderer just built and
  # cut to size with netpbm. Without netpbm the programs build and install
  # all the same, with no icon.
  set(SELVANE_ICON_SIZES 16 22 24 32 48 64 128 256)
  if(SELVANE_ICON_TOOLS_FOUND)
    foreach(size IN LISTS SELVANE_ICON_SIZES)
      set(icon hicolor/${size}x${size}/apps/selvane.png)
      install(FILES ${SELVANE_SHARE_DIR}/icons/${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
    endforeach()
    selvane_icon_pictures(icon_outputs DIR ${SELVANE_SHARE_DIR}/icons SIZES ${SELVANE_ICON_SIZES}
      RENDER $<TARGET_FILE:selvane-render> DEPENDS selvane-render
      COMMENT "Making the icon from a frame of the animation")
    add_custom_target(selvane_icon ALL DEPENDS ${icon_outputs})
  else()
    message(STATUS "netpbm not found: the launcher's icon is not made (install the Debian package netpbm)")
  endif()
endif()

# The Debian package. Its dependencies are read off the installed programs by
# dpkg-shlibdeps, so they follow whatever the programs link; the one they
# cannot show is the Japanese font that the message box finds through
# fontconfig at run time, declared here.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME selvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Selvane developers")
set(CPACK_PACKAGE_CONTACT "${SELVANE_CONTACT_NAME} <${SELVANE_CONTACT_ADDRESS}>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "tilted spiral galaxy turning behind a field of stars")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "A small desktop animation: one 400 by 400 window on black shows a spiral
galaxy seen at an angle, with a pale core and six arms that turn clockwise and
fade towards the rim, in front of a field of 2000 stars that drift towards
the viewer in perspective. Every frame is computed exactly in software.
.
It is also a screen saver for xscreensaver, which shows the same frames
scaled to the screen.
.
selvane-render makes the same frames without a window, as PNG pictures or
raw colour grids.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${SELVANE_CONTACT_NAME} <${SELVANE_CONTACT_ADDRESS}>")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${SELVANE_HOMEPAGE})
# An animation for the X desktop, as the screen hacks are, with a command
# that renders it: not a game, so section x11 and the programs in /usr/bin,
# where every user's PATH, root's too, finds the renderer (Debian keeps
# /usr/games for the games section, and off root's PATH).
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(TARGET selvane)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-ipafont-gothic")
  # The daemon that runs it as a screen saver.
  set(CPACK_DEBIAN_PACKAGE_SUGGESTS "xscreensaver")
endif()
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
