# Checks on the tree itself, beside the unit tests: the layering of the modules, the generated
# game scene, the kill test, and (on request, with clang) the fuzz targets.
option(EGGSPIRE_FUZZ "Build the libFuzzer targets in fuzz/ (clang only)" OFF)

if(EGGSPIRE_TESTS)
  enable_testing()
  find_package(Python3 REQUIRED COMPONENTS Interpreter)

  # Alone: ctest --preset release -L layers
  add_test(NAME layers COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/tools/check_layers.py
    --root ${CMAKE_SOURCE_DIR})
  set_tests_properties(layers PROPERTIES LABELS "layers")

  add_test(NAME check_layers_self_test COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/tests/tools/check_layers_test.py)
  set_tests_properties(check_layers_self_test PROPERTIES LABELS "tools")

  add_test(NAME balance_report_self_test COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/tests/tools/balance_report_test.py)
  set_tests_properties(balance_report_self_test PROPERTIES LABELS "tools")

  add_test(NAME mix_stats_self_test COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/tests/tools/mix_stats_test.py)
  set_tests_properties(mix_stats_self_test PROPERTIES LABELS "tools")

  add_test(NAME fragment_floor_self_test COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/tests/bench/fragment_floor_test.py)
  set_tests_properties(fragment_floor_self_test PROPERTIES LABELS "tools")

  add_test(NAME contact_sheet_self_test COMMAND Python3::Interpreter
    ${CMAKE_SOURCE_DIR}/tests/tools/make_contact_sheet_test.py $<TARGET_FILE:eggspire>)
  set_tests_properties(contact_sheet_self_test PROPERTIES LABELS "tools")

  add_test(NAME game_scene_is_current COMMAND ${CMAKE_COMMAND}
    -DPYTHON=$<TARGET_FILE:Python3::Interpreter>
    -DGENERATOR=${CMAKE_SOURCE_DIR}/tools/make_game_scene.py
    -DSHIPPED=${CMAKE_SOURCE_DIR}/assets/scenes/game.json
    -DOUTPUT=${CMAKE_CURRENT_BINARY_DIR}/checks/game.json
    -P ${CMAKE_CURRENT_LIST_DIR}/scene_is_current.cmake)
  set_tests_properties(game_scene_is_current PROPERTIES LABELS "tools")

  # A short round of kills at random moments of play (scripts/kill_test.py takes --kills N for a
  # long one): every value the stores acknowledged must be there at the next launch.
  add_test(NAME kill_test COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/scripts/kill_test.py
    --kills 20 --seed 1 --binary $<TARGET_FILE:eggspire>)
  set_tests_properties(kill_test PROPERTIES LABELS "slow" TIMEOUT 300)

  # The C++ follows .clang-format; `clang-format -i` on a file mends what this finds.
  find_program(EGGSPIRE_CLANG_FORMAT clang-format)
  if(EGGSPIRE_CLANG_FORMAT)
    add_test(NAME format_is_clean COMMAND sh -c
      "find platform game app tests bench fuzz -name '*.cpp' -o -name '*.hpp' | sort | xargs '${EGGSPIRE_CLANG_FORMAT}' --dry-run --Werror"
      WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
    set_tests_properties(format_is_clean PROPERTIES LABELS "tools")
  endif()
endif()

if(EGGSPIRE_FUZZ)
  add_subdirectory(fuzz)
endif()
