# The installed game on its own: install to a temporary prefix, copy the install elsewhere and
# remove the original, then play a headless run and take a screenshot from the copy with the
# source and build trees out of reach (hidden under an empty mount where a private mount
# namespace can be had, as root; else simply not where the copy looks).
# cmake -DBUILD=<build folder> -DSOURCE=<source folder> -DVERSION=<x.y.z> -P installed_run_test.cmake
string(RANDOM LENGTH 8 tag)
set(work /tmp/eggspire-installed-run-${tag})
file(REMOVE_RECURSE ${work})
file(MAKE_DIRECTORY ${work})

function(fail message)
  file(REMOVE_RECURSE ${work})
  message(FATAL_ERROR "${message}")
endfunction()

execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${work}/prefix --strip
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  fail("cmake --install failed:\n${out}")
endif()
# Nothing of the build machine's folders in the program: it finds its files from where it is.
string(REGEX REPLACE "([][+.*()^$?|\\])" "\\\\\\1" source_pattern "${SOURCE}")
file(STRINGS ${work}/prefix/bin/eggspire source_paths REGEX "${source_pattern}")
if(source_paths)
  fail("the installed binary names the source tree: ${source_paths}")
endif()
file(COPY ${work}/prefix/ DESTINATION ${work}/copy)
file(REMOVE_RECURSE ${work}/prefix)
file(MAKE_DIRECTORY ${work}/data ${work}/home)

set(game ${work}/copy/bin/eggspire)
set(hide "")
execute_process(COMMAND unshare -m --propagation private true RESULT_VARIABLE private_mounts
  OUTPUT_QUIET ERROR_QUIET)
if(private_mounts EQUAL 0)
  set(hide "mount -t tmpfs none '${SOURCE}' && ")
  cmake_path(IS_PREFIX SOURCE ${BUILD} build_inside)
  if(NOT build_inside)
    string(APPEND hide "mount -t tmpfs none '${BUILD}' && ")
  endif()
else()
  message(STATUS "no private mount namespace here: the source tree stays in place, unused")
endif()

# Runs the installed game from the copy's own folder, with a home of its own; with NO_HOME set,
# with no HOME at all (the user's home from the password database, an empty mount here).
function(play result_var)
  string(REPLACE ";" "' '" args "${ARGN}")
  set(home "HOME='${work}/home'")
  if(NO_HOME)
    set(home "home=$(getent passwd $(id -u) | cut -d: -f6) && mount -t tmpfs none \"$home\" && unset HOME &&")
  endif()
  set(command "${hide}cd '${work}' && ${home} XDG_CONFIG_HOME= XDG_STATE_HOME= XDG_DATA_HOME= exec '${game}' '${args}'")
  if(private_mounts EQUAL 0)
    execute_process(COMMAND unshare -m --propagation private sh -c "${command}"
      RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  else()
    execute_process(COMMAND sh -c "${command}" RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  endif()
  set(${result_var}_rc ${rc} PARENT_SCOPE)
  set(${result_var}_out "${out}" PARENT_SCOPE)
  set(${result_var}_err "${err}" PARENT_SCOPE)
endfunction()

play(version --version)
if(NOT version_rc EQUAL 0 OR NOT version_out STREQUAL "eggspire ${VERSION}\n")
  fail("--version of the install said '${version_out}' (exit ${version_rc}), not 'eggspire ${VERSION}'")
endif()

play(run --headless --seconds 5 --bot --call 0.5:LevelManager.GameStart --data-dir ${work}/data)
if(NOT run_rc EQUAL 0)
  fail("the headless run of the install failed (exit ${run_rc}):\n${run_err}")
endif()
string(JSON frames ERROR_VARIABLE bad GET "${run_out}" frames)
if(bad OR NOT frames EQUAL 300)
  fail("the installed run's report has no 300 frames (${frames} ${bad}):\n${run_out}")
endif()

# With no data folder named, the per-user folders under the run's own home.
play(shot --headless --screenshot ${work}/shot.png --at 1)
if(NOT shot_rc EQUAL 0 OR NOT EXISTS ${work}/shot.png)
  fail("the installed screenshot failed (exit ${shot_rc}):\n${shot_err}")
endif()
foreach(unwanted "texts will not show" "cannot write the log file")
  string(FIND "${shot_err}" "${unwanted}" at)
  if(NOT at EQUAL -1)
    fail("the installed game said '${unwanted}':\n${shot_err}")
  endif()
endforeach()
foreach(made home/.local/share/eggspire/preferences.db home/.local/state/eggspire/eggspire.log)
  if(NOT EXISTS ${work}/${made})
    fail("the installed game made no ${made}")
  endif()
endforeach()
# Started with no HOME, as from a service or `env -i`, a session still starts.
if(private_mounts EQUAL 0)
  set(NO_HOME ON)
  play(nohome --headless --seconds 2)
  if(NOT nohome_rc EQUAL 0)
    fail("with no HOME the installed game failed (exit ${nohome_rc}):\n${nohome_err}")
  endif()
endif()
file(REMOVE_RECURSE ${work})
message(STATUS "the installed game ran from ${work}/copy")
