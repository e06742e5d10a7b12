# What an install holds and how the Debian package is made from it. The art (icons, screenshots,
# the man page) is made by the game itself at build time: the icons by the egg drawn with its
# renderer, the screenshots by --screenshot, the man page from --help.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(EGGSPIRE_APP_ID com.eggspire.game)
set(EGGSPIRE_RELEASE_DATE 2026-12-25)
set(EGGSPIRE_RELEASE_DATE_RFC2822 "Fri, 25 Dec 2026 00:00:00 +0000")
set(EGGSPIRE_ICON_SIZES 64 128 256 512)
set(EGGSPIRE_PACKAGING ${CMAKE_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${EGGSPIRE_PACKAGING} ${EGGSPIRE_BUILD_ASSETS}/icons)

add_executable(eggspire_icon tools/icon/make_icon.cpp)
target_link_libraries(eggspire_icon PRIVATE eggspire_app)

# A sanitizer build draws with its own binaries: the GL driver's allocations held at exit are no
# fault of theirs (the tests check ours, with the suppressions scripts/test.sh gives).
set(art_env)
if(EGGSPIRE_SANITIZE)
  set(art_env ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0:intercept_tls_get_addr=0)
endif()

# Remade when the scene or the tools change, not on every relink of the game: the generator
# expressions give an order, not a file dependency.
set(art_inputs ${CMAKE_SOURCE_DIR}/assets/scenes/game.json ${EGGSPIRE_BUILD_FONT})
set(icon_files)
foreach(size IN LISTS EGGSPIRE_ICON_SIZES)
  set(icon ${EGGSPIRE_BUILD_ASSETS}/icons/eggspire-${size}.png)
  add_custom_command(OUTPUT ${icon}
    COMMAND ${art_env} $<TARGET_FILE:eggspire_icon> --size ${size} --out ${icon} --assets ${EGGSPIRE_BUILD_ASSETS}
    DEPENDS ${art_inputs} ${CMAKE_SOURCE_DIR}/tools/icon/make_icon.cpp
    COMMENT "Drawing the ${size} px icon")
  list(APPEND icon_files ${icon})
endforeach()

# name|caption|flags of the headless run that takes it
set(EGGSPIRE_SCREENSHOTS
  "menu|The menu over the tower|--at 1"
  "run|A run up the tower|--at 6 --bot --call 0.4:LevelManager.GameReady --call 0.5:LevelManager.GameStart")
set(screenshot_files)
set(EGGSPIRE_METAINFO_SCREENSHOTS "")
set(kind default)
foreach(entry IN LISTS EGGSPIRE_SCREENSHOTS)
  string(REPLACE "|" ";" parts "${entry}")
  list(GET parts 0 name)
  list(GET parts 1 caption)
  list(GET parts 2 flags)
  separate_arguments(flags UNIX_COMMAND "${flags}")
  set(shot ${EGGSPIRE_PACKAGING}/screenshots/${name}.png)
  set(data ${EGGSPIRE_PACKAGING}/screenshot-data-${name})
  add_custom_command(OUTPUT ${shot}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${data}
    COMMAND ${art_env} $<TARGET_FILE:eggspire> --headless --data-dir ${data} --window 720x1280 --screenshot ${shot} ${flags}
      > ${data}.report.json
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${data} ${data}.report.json
    DEPENDS ${art_inputs}
    COMMENT "Taking the screenshot '${name}'")
  list(APPEND screenshot_files ${shot})
  # The release puts the build's screenshots on the game's web page, where stores fetch them.
  string(APPEND EGGSPIRE_METAINFO_SCREENSHOTS
    "    <screenshot type=\"${kind}\">\n"
    "      <caption>${caption}</caption>\n"
    "      <image type=\"source\" width=\"720\" height=\"1280\">https://eggspire.example.com/screenshots/${name}.png</image>\n"
    "    </screenshot>\n")
  set(kind extra)
endforeach()

set(man_page ${EGGSPIRE_PACKAGING}/eggspire.6.gz)
add_custom_command(OUTPUT ${man_page}
  COMMAND ${art_env} $<TARGET_FILE:Python3::Interpreter> ${CMAKE_SOURCE_DIR}/tools/make_man_page.py $<TARGET_FILE:eggspire> ${man_page}
    --date ${EGGSPIRE_RELEASE_DATE}
  DEPENDS ${CMAKE_SOURCE_DIR}/tools/make_man_page.py ${CMAKE_SOURCE_DIR}/app/options.cpp
  COMMENT "Writing the man page from --help")

add_custom_target(eggspire_art ALL DEPENDS ${icon_files} ${screenshot_files} ${man_page})
add_dependencies(eggspire_art eggspire eggspire_icon eggspire_assets)
if(TARGET eggspire_tests)
  add_dependencies(eggspire_tests eggspire_art)  # the window's icon is among the shipped files tested
endif()

configure_file(${CMAKE_SOURCE_DIR}/packaging/${EGGSPIRE_APP_ID}.metainfo.xml.in
  ${EGGSPIRE_PACKAGING}/${EGGSPIRE_APP_ID}.metainfo.xml @ONLY)

install(TARGETS eggspire RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# With the binary among the games (not on root's PATH in Debian), bin/ holds a link to it.
if(NOT CMAKE_INSTALL_BINDIR STREQUAL "bin")
  file(RELATIVE_PATH link_target ${CMAKE_INSTALL_PREFIX}/bin ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/eggspire)
  file(REMOVE ${EGGSPIRE_PACKAGING}/eggspire-link)
  file(CREATE_LINK ${link_target} ${EGGSPIRE_PACKAGING}/eggspire-link SYMBOLIC)
  install(FILES ${EGGSPIRE_PACKAGING}/eggspire-link DESTINATION bin RENAME eggspire)
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/eggspire.lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
    RENAME eggspire)
endif()
install(DIRECTORY ${CMAKE_SOURCE_DIR}/assets/ DESTINATION ${EGGSPIRE_INSTALL_ASSETS} PATTERN "*.md" EXCLUDE)
# A system package links the font of fonts-dejavu-core (and depends on it), so that package's
# fixes reach the game; any other install carries a copy, with its licence.
option(EGGSPIRE_SYSTEM_FONT "Install a link to the system's UI font instead of a copy" OFF)
if(EGGSPIRE_SYSTEM_FONT)
  file(RELATIVE_PATH font_target ${CMAKE_INSTALL_PREFIX}/${EGGSPIRE_INSTALL_ASSETS}/fonts ${EGGSPIRE_FONT_FILE})
  file(REMOVE ${EGGSPIRE_PACKAGING}/DejaVuSans.ttf)
  file(CREATE_LINK ${font_target} ${EGGSPIRE_PACKAGING}/DejaVuSans.ttf SYMBOLIC)
  install(FILES ${EGGSPIRE_PACKAGING}/DejaVuSans.ttf DESTINATION ${EGGSPIRE_INSTALL_ASSETS}/fonts)
else()
  install(FILES ${EGGSPIRE_BUILD_FONT} ${EGGSPIRE_BUILD_FONT_LICENCE} DESTINATION ${EGGSPIRE_INSTALL_ASSETS}/fonts)
endif()
install(FILES ${icon_files} DESTINATION ${EGGSPIRE_INSTALL_ASSETS}/icons)
foreach(size IN LISTS EGGSPIRE_ICON_SIZES)
  install(FILES ${EGGSPIRE_BUILD_ASSETS}/icons/eggspire-${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME ${EGGSPIRE_APP_ID}.png)
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/packaging/${EGGSPIRE_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${EGGSPIRE_PACKAGING}/${EGGSPIRE_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${man_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
# One copyright file for the whole install: the code's licence and, with a copy, the font's.
file(READ ${CMAKE_SOURCE_DIR}/LICENSE code_licence)
if(EGGSPIRE_SYSTEM_FONT)
  set(font_note "usr/share/eggspire/fonts/DejaVuSans.ttf links to the font of Debian's fonts-dejavu-core.\n")
else()
  file(READ ${EGGSPIRE_FONT_LICENCE} font_licence)
  set(font_note "usr/share/eggspire/fonts/DejaVuSans.ttf, copied from Debian's fonts-dejavu-core; its copyright file:\n\n${font_licence}")
endif()
file(WRITE ${EGGSPIRE_PACKAGING}/copyright
  "Eggspire\nHomepage: https://eggspire.example.com/\n\n${code_licence}\n${font_note}")
install(FILES ${EGGSPIRE_PACKAGING}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${CMAKE_SOURCE_DIR}/CHANGELOG.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
# Debian's tools read a changelog of their own format beside it.
file(WRITE ${EGGSPIRE_PACKAGING}/changelog
  "eggspire (${PROJECT_VERSION}) stable; urgency=medium\n\n"
  "  * Release ${PROJECT_VERSION}: see CHANGELOG.md beside this file.\n\n"
  " -- The Eggspire developers <dev@eggspire.example.com>  ${EGGSPIRE_RELEASE_DATE_RFC2822}\n")
add_custom_command(OUTPUT ${EGGSPIRE_PACKAGING}/changelog.gz
  COMMAND gzip -9 -n -c ${EGGSPIRE_PACKAGING}/changelog > ${EGGSPIRE_PACKAGING}/changelog.gz
  DEPENDS ${EGGSPIRE_PACKAGING}/changelog)
add_custom_target(eggspire_changelog ALL DEPENDS ${EGGSPIRE_PACKAGING}/changelog.gz)
install(FILES ${EGGSPIRE_PACKAGING}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${screenshot_files} DESTINATION ${CMAKE_INSTALL_DOCDIR}/screenshots)

# The Debian package: scripts/package.sh configures the package preset (the binary in games/, as
# Debian keeps games), builds, packs with `cpack -G DEB` and checks the package.
set(CPACK_PACKAGE_NAME eggspire)
set(CPACK_PACKAGE_VENDOR "The Eggspire developers")
set(CPACK_PACKAGE_CONTACT "The Eggspire developers <dev@eggspire.example.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "endless runner on a turning tower")
# One quoted string: two would be a list, joined with a ';' into the package's description.
set(CPACK_PACKAGE_DESCRIPTION "An egg runs by itself up an endless turning tower; one tap jumps it
from platform to platform and over the spikes on the walls.")
set(CPACK_PACKAGE_HOMEPAGE_URL https://eggspire.example.com/)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# SDL opens the GL libraries at run time, and the game libcurl (platform/net/curl_library.cpp),
# so the linker's list does not name them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libcurl4, libegl1, libgl1, libgles2")
if(EGGSPIRE_SYSTEM_FONT)
  string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", fonts-dejavu-core")
endif()
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libgl1-mesa-dri")
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
set(CPACK_GENERATOR DEB)
include(CPack)

# The install checked as a player gets it (not for sanitizer builds: no one installs those).
if(EGGSPIRE_TESTS AND NOT EGGSPIRE_SANITIZE)
  add_test(NAME installed_run COMMAND ${CMAKE_COMMAND} -DBUILD=${CMAKE_BINARY_DIR} -DSOURCE=${CMAKE_SOURCE_DIR}
    -DVERSION=${PROJECT_VERSION} -P ${CMAKE_CURRENT_LIST_DIR}/installed_run_test.cmake)
  set_tests_properties(installed_run PROPERTIES LABELS "install;slow" TIMEOUT 300)
  add_test(NAME package_metadata_is_right COMMAND ${CMAKE_COMMAND}
    -DENTRY=${CMAKE_SOURCE_DIR}/packaging/${EGGSPIRE_APP_ID}.desktop -DPROGRAM=$<TARGET_FILE_NAME:eggspire>
    -DCPACK_CONFIG=${CMAKE_BINARY_DIR}/CPackConfig.cmake -P ${CMAKE_CURRENT_LIST_DIR}/package_metadata_test.cmake)
  set_tests_properties(package_metadata_is_right PROPERTIES LABELS "install")
  # The validators come with the packaging step's packages (scripts/setup.sh package).
  find_program(EGGSPIRE_DESKTOP_FILE_VALIDATE desktop-file-validate)
  if(EGGSPIRE_DESKTOP_FILE_VALIDATE)
    add_test(NAME desktop_entry_is_valid COMMAND ${EGGSPIRE_DESKTOP_FILE_VALIDATE}
      ${CMAKE_SOURCE_DIR}/packaging/${EGGSPIRE_APP_ID}.desktop)
    set_tests_properties(desktop_entry_is_valid PROPERTIES LABELS "install")
  endif()
  find_program(EGGSPIRE_APPSTREAMCLI appstreamcli)
  if(EGGSPIRE_APPSTREAMCLI)
    add_test(NAME metainfo_is_valid COMMAND ${EGGSPIRE_APPSTREAMCLI} validate --no-net --explain
      ${EGGSPIRE_PACKAGING}/${EGGSPIRE_APP_ID}.metainfo.xml)
    set_tests_properties(metainfo_is_valid PROPERTIES LABELS "install")
  endif()
endif()
