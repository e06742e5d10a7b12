# The browser build's page: eggspire.html with its .js, .wasm and the packed assets (.data).
set_target_properties(eggspire PROPERTIES SUFFIX ".html")
target_link_options(eggspire PRIVATE
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB
  -sFETCH=1 -lidbfs.js -sFORCE_FILESYSTEM=1
  -sEXIT_RUNTIME=0
  -sMINIFY_HTML=0
  # SDL's sound starts through these: the browser lets it only after a touch or key.
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/web/library_functions.json
  "SHELL:--shell-file ${CMAKE_SOURCE_DIR}/web/shell.html"
  "SHELL:--js-library ${CMAKE_SOURCE_DIR}/web/pixel_ratio_cap.js"
  # The assets and the UI font, where the game looks beside its executable ("/"). The build's
  # own assets folder links to the sources' entries, which the packer does not follow.
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@/assets"
  "SHELL:--preload-file ${EGGSPIRE_BUILD_FONT}@/assets/fonts/DejaVuSans.ttf")
set_property(TARGET eggspire APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/web/shell.html
                                                           ${CMAKE_SOURCE_DIR}/web/pixel_ratio_cap.js)
file(GLOB_RECURSE EGGSPIRE_ASSET_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/*)
set_property(TARGET eggspire APPEND PROPERTY LINK_DEPENDS ${EGGSPIRE_ASSET_FILES})
add_dependencies(eggspire eggspire_assets)
