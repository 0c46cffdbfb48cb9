# sheets build on small multisegment files: 15 files that read back whole,
# the same bytes on a second run, and bad input refused with its line number.
file(REMOVE_RECURSE ${WORK})
foreach(run a b)
  execute_process(COMMAND ${TOOL} sheets build --shore ${DATA}/sheets/shore_small.txt
                          --rivers ${DATA}/sheets/rivers_small.txt -o ${WORK}/${run}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "sheets build exited with ${rc}\n${out}${err}")
  endif()
endforeach()
file(GLOB written RELATIVE ${WORK}/a ${WORK}/a/*)
list(LENGTH written count)
if(NOT count EQUAL 15)
  message(FATAL_ERROR "expected 15 files, got ${count}: ${written}")
endif()
foreach(f IN LISTS written)
  file(SHA256 ${WORK}/a/${f} ha)
  file(SHA256 ${WORK}/b/${f} hb)
  if(NOT ha STREQUAL hb)
    message(FATAL_ERROR "${f} differs between two runs on the same input")
  endif()
endforeach()

execute_process(COMMAND ${TOOL} sheets info ${WORK}/a RESULT_VARIABLE rc OUTPUT_VARIABLE out)
if(NOT rc EQUAL 0 OR NOT out MATCHES "15 files, 15 valid")
  message(FATAL_ERROR "the built files do not read back: exit ${rc}\n${out}")
endif()
# Everything lies in square 6441 (sheet 6): coast, lake and river.
if(NOT out MATCHES "6441.dat  札幌  \\(sheet 6\\)\n  [0-9]+ bytes, [0-9]+ records, codes 6441")
  message(FATAL_ERROR "sheet 6 holds no records:\n${out}")
endif()
file(SIZE ${WORK}/a/6239.dat empty)
if(NOT empty EQUAL 0)
  message(FATAL_ERROR "sheet 1 should be empty, has ${empty} bytes")
endif()

execute_process(COMMAND ${TOOL} sheets build --shore ${DATA}/sheets/shore_bad.txt -o ${WORK}/bad
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 2 OR NOT err MATCHES "shore_bad.txt:3: expected a longitude and a latitude")
  message(FATAL_ERROR "bad input: exit ${rc}\n${out}${err}")
endif()
if(EXISTS ${WORK}/bad)
  message(FATAL_ERROR "bad input still wrote ${WORK}/bad")
endif()

# Inputs that hold no line, or were cut short, once replaced every sheet (the
# folder, the empty file) or wrote lines down to 4°N (the cut number), all
# with status 0. Now they fail and the sheets built before stay as they were.
file(SHA256 ${WORK}/a/6441.dat before)
file(WRITE ${WORK}/empty.txt "")
file(WRITE ${WORK}/cut.txt "> Level 1\n141.1 43.1\n141.2 4")
file(WRITE ${WORK}/far.txt "> Level 1\n141.1 43.1\n141.2 4\n")
foreach(input ${WORK}/a ${WORK}/empty.txt ${WORK}/cut.txt ${WORK}/far.txt)
  execute_process(COMMAND ${TOOL} sheets build --shore ${input} -o ${WORK}/a
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(rc EQUAL 0)
    message(FATAL_ERROR "sheets build on ${input} succeeded:\n${out}${err}")
  endif()
endforeach()
file(SHA256 ${WORK}/a/6441.dat after)
if(NOT before STREQUAL after)
  message(FATAL_ERROR "a failed build changed the sheets")
endif()

# A folder where a sheet file should be is reported, not taken as an empty sheet.
file(MAKE_DIRECTORY ${WORK}/folder_sheet/6239.dat)
execute_process(COMMAND ${TOOL} sheets info ${WORK}/folder_sheet/6239.dat RESULT_VARIABLE rc OUTPUT_VARIABLE out)
if(NOT rc EQUAL 1)
  message(FATAL_ERROR "a folder as a sheet file gave exit ${rc}:\n${out}")
endif()
