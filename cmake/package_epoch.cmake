# The date every package of a build carries (cpack reads this first, as the
# project's CPACK_PROJECT_CONFIG_FILE; see install.cmake): SOURCE_DATE_EPOCH
# when it is set, else the date of the last commit of the sources, else the
# date of the changelog's newest entry (sources without their history, even
# inside another project's). It is exported, so every program cpack runs
# dates what it writes by it: strip the Windows programs' headers, makensis,
# dpkg-deb, strip-nondeterminism.
if(NOT "$ENV{SOURCE_DATE_EPOCH}" MATCHES "^[0-9]+$")
  set(epoch_from "the last commit")
  set(epoch "")
  execute_process(COMMAND git -C ${CPACK_SELVANE_SOURCE_DIR} rev-parse --show-toplevel
    OUTPUT_VARIABLE top OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed ERROR_QUIET)
  file(REAL_PATH "${CPACK_SELVANE_SOURCE_DIR}" sources)
  if(NOT failed AND top STREQUAL sources)
    execute_process(COMMAND git -C ${CPACK_SELVANE_SOURCE_DIR} log -1 --format=%ct
      OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  endif()
  if(NOT epoch MATCHES "^[0-9]+$")
    set(epoch_from "the changelog's newest entry")
    execute_process(COMMAND dpkg-parsechangelog -l ${CPACK_SELVANE_SOURCE_DIR}/data/debian/changelog -S Timestamp
      OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed)
    if(failed OR NOT epoch MATCHES "^[0-9]+$")
      message(FATAL_ERROR "No date for the package: set SOURCE_DATE_EPOCH, or build from a git clone "
        "(or install dpkg-dev, which reads the changelog's)")
    endif()
  endif()
  set(ENV{SOURCE_DATE_EPOCH} ${epoch})
  # (string(TIMESTAMP) itself reads SOURCE_DATE_EPOCH.)
  string(TIMESTAMP date "%Y-%m-%d %H:%M:%S UTC" UTC)
  message(STATUS "The packages are dated ${date}, by ${epoch_from} (SOURCE_DATE_EPOCH=${epoch})")
endif()
