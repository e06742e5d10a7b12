# What a desktop and a package manager show of the game, checked against what the game does.
# cmake -DENTRY=<desktop entry> -DPROGRAM=<the game's file name> -DCPACK_CONFIG=<CPackConfig.cmake>
#   -P package_metadata_test.cmake
set(faults "")

# SDL names a window's X class (and Wayland app id) after the program: without the entry naming
# that class, a dock cannot tie the running window to its launcher, and shows it apart.
file(STRINGS ${ENTRY} exec REGEX "^Exec=")
file(STRINGS ${ENTRY} wm_class REGEX "^StartupWMClass=")
string(REGEX REPLACE "^Exec=([^ ]*).*" "\\1" exec "${exec}")
get_filename_component(exec "${exec}" NAME)
string(REGEX REPLACE "^StartupWMClass=" "" wm_class "${wm_class}")
if(NOT exec STREQUAL PROGRAM)
  string(APPEND faults "\n  ${ENTRY}: Exec starts '${exec}', not the game '${PROGRAM}'")
endif()
if(NOT wm_class STREQUAL PROGRAM)
  string(APPEND faults "\n  ${ENTRY}: StartupWMClass is '${wm_class}', not the window's class '${PROGRAM}'")
endif()
# SDL sends no startup-complete message, so a launcher told to wait for one spins until it gives up.
file(STRINGS ${ENTRY} notify REGEX "^StartupNotify=true")
if(notify)
  string(APPEND faults "\n  ${ENTRY}: StartupNotify=true, but the game never says it has started")
endif()

# A ';' with no space after it is a CMake list joined into the text, not punctuation.
include(${CPACK_CONFIG})
foreach(field CPACK_PACKAGE_DESCRIPTION_SUMMARY CPACK_PACKAGE_DESCRIPTION CPACK_PACKAGE_CONTACT
    CPACK_DEBIAN_PACKAGE_DEPENDS CPACK_DEBIAN_PACKAGE_RECOMMENDS)
  if("${${field}}" MATCHES ";[^ ]")
    string(APPEND faults "\n  ${field} holds a joined list: '${${field}}'")
  endif()
endforeach()

if(faults)
  message(FATAL_ERROR "the package's metadata is wrong:${faults}")
endif()
