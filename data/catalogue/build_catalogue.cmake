# Builds the catalogue database from the SQL scripts of this folder, in file
# name order, into a temporary file that replaces OUTPUT only when every
# script ran: a failed build never leaves a half-filled catalogue behind.
#
#   cmake -DSQLITE3=<sqlite3> -DSOURCE_DIR=<this folder> -DOUTPUT=<file> -P build_catalogue.cmake
foreach(var SQLITE3 SOURCE_DIR OUTPUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "build_catalogue.cmake needs -D${var}=...")
  endif()
endforeach()

file(GLOB scripts "${SOURCE_DIR}/*.sql")
list(SORT scripts)
if(NOT scripts)
  message(FATAL_ERROR "no catalogue scripts in ${SOURCE_DIR}")
endif()

get_filename_component(out_dir "${OUTPUT}" DIRECTORY)
file(MAKE_DIRECTORY "${out_dir}")
set(temp "${OUTPUT}.tmp")
file(REMOVE "${temp}")

set(commands)
foreach(script IN LISTS scripts)
  list(APPEND commands ".read '${script}'")
endforeach()

execute_process(
  COMMAND "${SQLITE3}" -bail "${temp}" ${commands}
  RESULT_VARIABLE result
  OUTPUT_VARIABLE output
  ERROR_VARIABLE errors)
if(NOT result EQUAL 0 OR NOT errors STREQUAL "")
  file(REMOVE "${temp}")
  message(FATAL_ERROR "building ${OUTPUT} failed (${result}):\n${errors}${output}")
endif()
file(RENAME "${temp}" "${OUTPUT}")
