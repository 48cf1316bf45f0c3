# Packaging Selvane for the web (included by install.cmake in an emscripten
# build): the page is three files that any static web server serves as they
# are, with the licence beside them.
#
#   cmake --install build-web --prefix P   P/selvane.html, selvane.js,
#                                          selvane.wasm, LICENSE
#   cpack (in build-web)                   Selvane-<version>-web.zip: the same,
#                                          in a folder Selvane-<version>-web
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION .)
if(SELVANE_BUILD_WINDOW)
  install(FILES
    $<TARGET_FILE_DIR:selvane>/selvane.html
    $<TARGET_FILE_DIR:selvane>/selvane.js
    $<TARGET_FILE_DIR:selvane>/selvane.wasm
    DESTINATION .)
endif()

set(CPACK_PACKAGE_NAME Selvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_SYSTEM_NAME web)
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR})
include(CPack)
