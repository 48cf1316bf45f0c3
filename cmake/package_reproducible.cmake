# Every package the same bytes from the same commit, whoever makes it,
# wherever and whenever (install.cmake makes this cpack's pre-build and
# post-build script; SOURCE_DATE_EPOCH comes from package_epoch.cmake).
#
# Before packaging, every file staged for the package is dated by
# SOURCE_DATE_EPOCH: the installer keeps each file's date, and the archives
# would keep the date the file was built or checked out. The folders are
# made readable by all: install() sets each file's mode, but the folders it
# makes on the way take the builder's umask (whatever
# CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS says).
#
# After packaging, what the packaging tools still date by the clock, order
# as the file system lists it, or own and mode as the builder's umask says:
#   .deb  CPack's archive members, the control files and the tarballs'
#         compression headers carry the time of packaging: the package is
#         made again from its own contents by Debian's dpkg-deb, which dates
#         everything by SOURCE_DATE_EPOCH and gives its members in order of
#         name, owned by root;
#   .zip  local times and the builder's user in every entry, in the order
#         they were found: Debian's strip-nondeterminism dates, orders and
#         normalises them.
# NSIS's installer needs nothing more: it keeps the dates of the staged
# files, which are the epoch's, and no other (cmake/windows.cmake); strip
# dates the Windows programs' headers by SOURCE_DATE_EPOCH too.
set(epoch $ENV{SOURCE_DATE_EPOCH})
if(NOT epoch MATCHES "^[0-9]+$")
  message(FATAL_ERROR "SOURCE_DATE_EPOCH is not set: cmake/package_epoch.cmake should have set it")
endif()

if(NOT DEFINED CPACK_PACKAGE_FILES)
  # Before packaging: the staged files (links themselves, not what they name).
  execute_process(COMMAND find ${CPACK_TEMPORARY_DIRECTORY} -type d -exec chmod 0755 {} + RESULT_VARIABLE failed)
  if(NOT failed)
    execute_process(COMMAND find ${CPACK_TEMPORARY_DIRECTORY} -exec touch -h -d @${epoch} {} + RESULT_VARIABLE failed)
  endif()
  if(failed)
    message(FATAL_ERROR "Could not set the folders' modes and the files' dates in ${CPACK_TEMPORARY_DIRECTORY}")
  endif()
  return()
endif()

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE failed OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(failed)
    list(JOIN ARGN " " command)
    message(FATAL_ERROR "${command}: ${failed}\n${out}")
  endif()
endfunction()

foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(package MATCHES "\\.deb$")
    find_program(dpkg_deb dpkg-deb)
    if(NOT dpkg_deb)
      message(FATAL_ERROR "Making the .deb reproducible needs dpkg-deb: install the Debian package dpkg")
    endif()
    set(tree ${package}.tree)
    file(REMOVE_RECURSE ${tree})
    run(${dpkg_deb} --raw-extract ${package} ${tree})
    # The compression CPack was told to use (gzip unless told otherwise).
    set(compression gzip)
    if(CPACK_DEBIAN_COMPRESSION_TYPE)
      set(compression ${CPACK_DEBIAN_COMPRESSION_TYPE})
    endif()
    run(${dpkg_deb} --root-owner-group -Z${compression} --build ${tree} ${package})
    file(REMOVE_RECURSE ${tree})
  elseif(package MATCHES "\\.zip$")
    find_program(strip_nondeterminism strip-nondeterminism)
    if(NOT strip_nondeterminism)
      message(FATAL_ERROR "Making the zip reproducible needs strip-nondeterminism: "
        "install the Debian package strip-nondeterminism")
    endif()
    run(${strip_nondeterminism} --type zip --timestamp ${epoch} ${package})
  endif()
endforeach()
