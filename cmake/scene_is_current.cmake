# Regenerates the game scene into OUTPUT and fails unless it matches the shipped SHIPPED byte for byte.
# cmake -DPYTHON=... -DGENERATOR=tools/make_game_scene.py -DSHIPPED=... -DOUTPUT=... -P scene_is_current.cmake
get_filename_component(out_dir "${OUTPUT}" DIRECTORY)
file(MAKE_DIRECTORY "${out_dir}")
file(REMOVE "${OUTPUT}")
execute_process(COMMAND "${PYTHON}" "${GENERATOR}" --output "${OUTPUT}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${GENERATOR} failed (${status})")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${OUTPUT}" "${SHIPPED}" RESULT_VARIABLE differs)
if(differs)
  message(FATAL_ERROR "${SHIPPED} is not what ${GENERATOR} makes of tools/scene/*.json (see ${OUTPUT}): "
    "run python3 tools/make_game_scene.py and commit the result")
endif()
