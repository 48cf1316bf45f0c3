# Installing and packaging Selvane for Windows (included by install.cmake in
# a Windows build): both programs at the top of the install folder, the icon
# made from a frame of the animation and built into selvane.exe with its
# version, and cpack's installer (NSIS) and zip.
#
#   cpack -G NSIS (in the build)   Selvane-<version>-win64.exe (win32 for i686):
#                                  the licence, the programs, a Start-menu
#                                  entry "Selvane", the screen saver
#                                  selvane.scr also in the system folder, and
#                                  an uninstaller; silent with /S /D=DIR
#   cpack -G ZIP                   Selvane-<version>-win64.zip: the programs,
#                                  the screen saver and the licence
#
# The version everywhere (the installer, the zip's name, selvane.exe's
# version resource) is the project's.

# The licence as a Windows user reads it (Notepad, the installer's licence
# page): the project's, then those of the software linked into the programs,
# with CR LF line ends.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
file(READ ${PROJECT_SOURCE_DIR}/data/windows/third_party.txt third_party)
set(SELVANE_WINDOWS_LICENSE ${PROJECT_BINARY_DIR}/LICENSE.txt)
file(CONFIGURE OUTPUT ${SELVANE_WINDOWS_LICENSE} CONTENT "${licence}${third_party}" @ONLY NEWLINE_STYLE CRLF)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/data/windows/third_party.txt)
install(FILES ${SELVANE_WINDOWS_LICENSE} DESTINATION .)

set(CPACK_PACKAGE_NAME Selvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_RESOURCE_FILE_LICENSE ${SELVANE_WINDOWS_LICENSE})

install(TARGETS selvane-render RUNTIME DESTINATION .)
if(NOT TARGET selvane)
  set(CPACK_GENERATOR ZIP)
  include(CPack)
  return()
endif()
install(TARGETS selvane RUNTIME DESTINATION .)
# The screen saver: in the folder and the zip, and copied by the installer
# into the system folder, where Windows lists screen savers.
install(TARGETS selvane_scr RUNTIME DESTINATION .)

# The icon: the frame the Linux build's icon is cut from, at the sizes a
# Windows icon holds, into one .ico (icoutils), then into the program's
# resources with the version (windres). The frame is the same on every
# system, so a cross build renders it with the build machine's renderer
# (cmake/host_programs.cmake).
set(SELVANE_WINDOWS_ICON_SIZES 16 24 32 48 64 128 256)
find_program(SELVANE_ICOTOOL icotool)
if(NOT SELVANE_ICOTOOL OR NOT SELVANE_ICON_TOOLS_FOUND)
  message(FATAL_ERROR "The Windows icon needs netpbm and icotool: install the Debian packages netpbm and icoutils")
endif()
selvane_host_program(icon_render selvane-render tools)
set(icon_dir ${PROJECT_BINARY_DIR}/windows-icon)
selvane_icon_pictures(icon_pngs DIR ${icon_dir} SIZES ${SELVANE_WINDOWS_ICON_SIZES}
  RENDER ${icon_render} DEPENDS ${icon_render_DEPENDS}
  COMMENT "Making the Windows icon's pictures from a frame of the animation")
# The largest picture is kept as PNG inside the .ico, as Windows reads it.
list(GET icon_pngs -1 icon_largest)
list(REMOVE_AT icon_pngs -1)
set(icon ${icon_dir}/selvane.ico)
add_custom_command(OUTPUT ${icon}
  COMMAND ${SELVANE_ICOTOOL} -c -o ${icon} ${icon_pngs} -r ${icon_largest}
  DEPENDS ${icon_pngs} ${icon_largest}
  COMMENT "Making selvane.ico"
  VERBATIM)

# The resources: the icon under the name the window class loads (SELVANE),
# first in the file so Explorer shows it, the version, and the manifest that
# declares the program aware of each monitor's scale
# (data/windows/selvane.manifest), which the window's size follows.
enable_language(RC)
set(manifest ${PROJECT_SOURCE_DIR}/data/windows/selvane.manifest)
set(rc ${PROJECT_BINARY_DIR}/selvane.rc)
file(WRITE ${rc} "// Made by cmake/windows.cmake: selvane.exe's icon and version.
SELVANE ICON \"${icon}\"
1 24 \"${manifest}\"

1 VERSIONINFO
FILEVERSION ${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},0
PRODUCTVERSION ${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},0
FILEOS 0x40004
FILETYPE 0x1
BEGIN
  BLOCK \"StringFileInfo\"
  BEGIN
    BLOCK \"040904B0\"
    BEGIN
      VALUE \"CompanyName\", \"Selvane developers\"
      VALUE \"FileDescription\", \"Selvane\"
      VALUE \"FileVersion\", \"${PROJECT_VERSION}\"
      VALUE \"InternalName\", \"selvane\"
      VALUE \"OriginalFilename\", \"selvane.exe\"
      VALUE \"ProductName\", \"Selvane\"
      VALUE \"ProductVersion\", \"${PROJECT_VERSION}\"
    END
  END
  BLOCK \"VarFileInfo\"
  BEGIN
    VALUE \"Translation\", 0x409, 1200
  END
END
")
add_custom_target(selvane_windows_icon DEPENDS ${icon})
target_sources(selvane PRIVATE ${rc})
set_source_files_properties(${rc} TARGET_DIRECTORY selvane PROPERTIES OBJECT_DEPENDS "${icon};${manifest}")
add_dependencies(selvane selvane_windows_icon)

# The screen saver's resources: the same icon and version, and the name
# Windows' screen saver settings show for it, string 1 (else they show the
# file's name).
set(scr_rc ${PROJECT_BINARY_DIR}/selvane_scr.rc)
file(READ ${rc} rc_text)
string(REPLACE "selvane.exe's icon and version" "selvane.scr's icon, version and name" rc_text "${rc_text}")
string(REPLACE "\"OriginalFilename\", \"selvane.exe\"" "\"OriginalFilename\", \"selvane.scr\"" rc_text "${rc_text}")
string(REPLACE "\"FileDescription\", \"Selvane\"" "\"FileDescription\", \"Selvane screen saver\"" rc_text "${rc_text}")
file(WRITE ${scr_rc} "${rc_text}
STRINGTABLE
BEGIN
  1 \"Selvane\"
END
")
target_sources(selvane_scr PRIVATE ${scr_rc})
set_source_files_properties(${scr_rc} TARGET_DIRECTORY selvane_scr PROPERTIES OBJECT_DEPENDS "${icon};${manifest}")
add_dependencies(selvane_scr selvane_windows_icon)

# The renderer's resources: the same icon and version, under its own name, so
# that Explorer and a file's properties show what it is.
set(render_rc ${PROJECT_BINARY_DIR}/selvane_render.rc)
file(READ ${rc} render_text)
string(REPLACE "selvane.exe's icon and version" "selvane-render.exe's icon and version" render_text "${render_text}")
string(REPLACE "\"OriginalFilename\", \"selvane.exe\"" "\"OriginalFilename\", \"selvane-render.exe\"" render_text
  "${render_text}")
string(REPLACE "\"InternalName\", \"selvane\"" "\"InternalName\", \"selvane-render\"" render_text "${render_text}")
string(REPLACE "\"FileDescription\", \"Selvane\"" "\"FileDescription\", \"Selvane renderer\"" render_text
  "${render_text}")
# (It opens no window, so the scale of a monitor is nothing to it.)
string(REPLACE "1 24 \"${manifest}\"\n" "" render_text "${render_text}")
if(icon_render_BUILT_HERE)
  # Built on Windows itself, the renderer makes the icon's pictures, so it
  # cannot carry the icon: the version alone.
  string(REPLACE "SELVANE ICON \"${icon}\"" "" render_text "${render_text}")
  file(WRITE ${render_rc} "${render_text}")
  target_sources(selvane-render PRIVATE ${render_rc})
else()
  file(WRITE ${render_rc} "${render_text}")
  target_sources(selvane-render PRIVATE ${render_rc})
  set_source_files_properties(${render_rc} TARGET_DIRECTORY selvane-render PROPERTIES OBJECT_DEPENDS ${icon})
  add_dependencies(selvane-render selvane_windows_icon)
endif()

# The program built with faults stands in for selvane.exe in the window's
# tests under Wine (tests/app): it declares the same awareness.
if(TARGET selvane_faults)
  set(faults_rc ${PROJECT_BINARY_DIR}/selvane_faults.rc)
  file(WRITE ${faults_rc} "// Made by cmake/windows.cmake: the manifest of selvane.exe.\n1 24 \"${manifest}\"\n")
  target_sources(selvane_faults PRIVATE ${faults_rc})
  set_source_files_properties(${faults_rc} TARGET_DIRECTORY selvane_faults PROPERTIES OBJECT_DEPENDS ${manifest})
endif()

# The installer and the zip.
set(CPACK_GENERATOR NSIS ZIP)
set(CPACK_PACKAGE_VENDOR "Selvane developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "tilted spiral galaxy turning behind a field of stars")
set(CPACK_PACKAGE_INSTALL_DIRECTORY Selvane)
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY Selvane)
# The Start menu's entry: "Selvane", starting selvane.exe from the top of the
# install folder.
set(CPACK_PACKAGE_EXECUTABLES selvane Selvane)
set(CPACK_NSIS_EXECUTABLES_DIRECTORY .)
set(CPACK_NSIS_PACKAGE_NAME Selvane)
set(CPACK_NSIS_DISPLAY_NAME Selvane)
set(CPACK_NSIS_MUI_ICON ${icon})
set(CPACK_NSIS_MUI_UNIICON ${icon})
set(CPACK_NSIS_INSTALLED_ICON_NAME selvane.exe)
set(CPACK_NSIS_CONTACT ${SELVANE_CONTACT_ADDRESS})
set(CPACK_NSIS_URL_INFO_ABOUT ${SELVANE_HOMEPAGE})
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  # A 64-bit installer (NSIS's amd64 stubs) for the 64-bit programs: it
  # needs no 32-bit subsystem and installs into the 64-bit Program Files.
  set(nsis_target "Target amd64-unicode")
  set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
  set(CPACK_SYSTEM_NAME win64)
else()
  set(nsis_target "Unicode true")
  set(CPACK_SYSTEM_NAME win32)
endif()
set(CPACK_PACKAGE_FILE_NAME ${CPACK_PACKAGE_NAME}-${CPACK_PACKAGE_VERSION}-${CPACK_SYSTEM_NAME})
# Where cpack puts the installer, for the test that installs it.
set_property(TARGET selvane PROPERTY SELVANE_INSTALLER ${PROJECT_BINARY_DIR}/${CPACK_PACKAGE_FILE_NAME}.exe)
# What the installer and the uninstaller do beyond CPack's script
# (data/windows/installer.nsh): the installer removes an earlier installation
# first, wherever it is, and offers its folder; the uninstaller closes a
# running Selvane before removing it, and leaves what a running render holds
# to the next restart.
#
# NSIS keeps the date of every file it packs: the programs and the licence are
# packed with theirs, the commit's (cmake/package_reproducible.cmake), and
# what CPack writes for the installer's pages as it packages (its options
# page) without a date, so the installer is the same bytes whenever it is
# made.
set(CPACK_NSIS_DEFINES "${nsis_target}
  SetDateSave off
  !define SELVANE_UNINSTALL_KEY \"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\${CPACK_PACKAGE_INSTALL_REGISTRY_KEY}\"
  !include \"${PROJECT_SOURCE_DIR}/data/windows/installer.nsh\"
  InstallDirRegKey HKLM \"Software\\${CPACK_PACKAGE_VENDOR}\\${CPACK_PACKAGE_INSTALL_REGISTRY_KEY}\" \"\"")
set(CPACK_NSIS_EXTRA_PREINSTALL_COMMANDS "!insertmacro SelvaneReplaceEarlier
  SetDateSave on")
set(CPACK_NSIS_EXTRA_INSTALL_COMMANDS "SetDateSave off
  !insertmacro SelvaneInstallScreenSaver")
set(CPACK_NSIS_EXTRA_UNINSTALL_COMMANDS "!insertmacro SelvaneUninstallFirst")
set(CPACK_STRIP_FILES ON)
# The values above reach cpack as written, quotes and backslashes included.
set(CPACK_VERBATIM_VARIABLES ON)
include(CPack)
