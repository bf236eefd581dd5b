# The game's target builds the data it runs on: `cmake --build build --target
# vorlix` must leave every file of build/data in place, so each one is a node
# of the program's build graph as Ninja draws it (every file it needs, direct
# or not, order-only included).
#
#   cmake -DNINJA=ninja -DBUILD_DIR=build -DDATA_FILES_LIST=FILE -P game_target_test.cmake
#
# DATA_FILES_LIST holds one file of build/data per line.
execute_process(COMMAND ${NINJA} -C ${BUILD_DIR} -t graph vorlix
                RESULT_VARIABLE exit_code OUTPUT_VARIABLE graph ERROR_VARIABLE errors)
if(NOT exit_code EQUAL 0)
  message(FATAL_ERROR "ninja -t graph vorlix failed: ${errors}")
endif()
file(STRINGS ${DATA_FILES_LIST} data_files ENCODING UTF-8)
list(LENGTH data_files count)
if(count LESS 2)
  message(FATAL_ERROR "${DATA_FILES_LIST} lists ${count} data files: the build no longer names them")
endif()
set(missing)
foreach(f IN LISTS data_files)
  file(RELATIVE_PATH relative "${BUILD_DIR}" "${f}")   # ninja names build files from the build folder
  string(FIND "${graph}" "[label=\"${relative}\"]" at)
  if(at EQUAL -1)
    list(APPEND missing "${relative}")
  endif()
endforeach()
if(missing)
  list(LENGTH missing n)
  list(JOIN missing "\n  " missing)
  message(FATAL_ERROR "building vorlix leaves ${n} of the ${count} data files unbuilt:\n  ${missing}")
endif()
message("vorlix depends on all ${count} data files")
