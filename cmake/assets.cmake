# The assets beside the binaries, laid out as an install lays them out, so the build tree runs as
# it is and a moved one still finds them: each entry of assets/ linked in (edits show at once), the
# UI font and its licence copied from the system's fonts-dejavu-core (the repository holds no copy).
set(EGGSPIRE_BUILD_ASSETS ${CMAKE_BINARY_DIR}/assets)
file(MAKE_DIRECTORY ${EGGSPIRE_BUILD_ASSETS})
file(GLOB asset_entries LIST_DIRECTORIES true CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}/assets
  ${CMAKE_SOURCE_DIR}/assets/*)
foreach(entry IN LISTS asset_entries)
  # Relative, so that a tree moved whole, source and build, still runs.
  file(RELATIVE_PATH target ${EGGSPIRE_BUILD_ASSETS} ${CMAKE_SOURCE_DIR}/assets/${entry})
  if(NOT EXISTS ${EGGSPIRE_BUILD_ASSETS}/${entry} OR NOT IS_SYMLINK ${EGGSPIRE_BUILD_ASSETS}/${entry})
    file(REMOVE ${EGGSPIRE_BUILD_ASSETS}/${entry})
    file(CREATE_LINK ${target} ${EGGSPIRE_BUILD_ASSETS}/${entry} SYMBOLIC)
  endif()
endforeach()

find_file(EGGSPIRE_FONT_FILE DejaVuSans.ttf PATHS /usr/share/fonts/truetype/dejavu NO_DEFAULT_PATH REQUIRED)
find_file(EGGSPIRE_FONT_LICENCE copyright PATHS /usr/share/doc/fonts-dejavu-core NO_DEFAULT_PATH REQUIRED)
set(EGGSPIRE_BUILD_FONT ${EGGSPIRE_BUILD_ASSETS}/fonts/DejaVuSans.ttf)
set(EGGSPIRE_BUILD_FONT_LICENCE ${EGGSPIRE_BUILD_ASSETS}/fonts/DejaVuSans.LICENSE)
add_custom_command(OUTPUT ${EGGSPIRE_BUILD_FONT} ${EGGSPIRE_BUILD_FONT_LICENCE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${EGGSPIRE_BUILD_ASSETS}/fonts
  COMMAND ${CMAKE_COMMAND} -E copy ${EGGSPIRE_FONT_FILE} ${EGGSPIRE_BUILD_FONT}
  COMMAND ${CMAKE_COMMAND} -E copy ${EGGSPIRE_FONT_LICENCE} ${EGGSPIRE_BUILD_FONT_LICENCE}
  DEPENDS ${EGGSPIRE_FONT_FILE} ${EGGSPIRE_FONT_LICENCE}
  COMMENT "Copying the UI font into the build's assets")
add_custom_target(eggspire_assets ALL DEPENDS ${EGGSPIRE_BUILD_FONT} ${EGGSPIRE_BUILD_FONT_LICENCE})

# From the installed binary to the installed assets, relative, so that any prefix works.
include(GNUInstallDirs)
set(EGGSPIRE_INSTALL_ASSETS ${CMAKE_INSTALL_DATADIR}/eggspire)
file(RELATIVE_PATH EGGSPIRE_DATA_FROM_BIN ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}
  ${CMAKE_INSTALL_PREFIX}/${EGGSPIRE_INSTALL_ASSETS})
set_property(SOURCE ${CMAKE_SOURCE_DIR}/platform/data/asset_folder.cpp APPEND PROPERTY COMPILE_DEFINITIONS
  EGGSPIRE_DATA_FROM_BIN="${EGGSPIRE_DATA_FROM_BIN}")
