# sheets info on broken sheet files: each fault with its byte offset, exit 1.
execute_process(COMMAND ${TOOL} sheets info ${DATA}/sheets/short_node_table.dat
                        ${DATA}/sheets/node_index_out_of_range.dat
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 1)
  message(FATAL_ERROR "expected exit status 1, got ${rc}\n${out}${err}")
endif()
foreach(expected "broken at byte 16: node table shorter than its count"
                 "broken at byte 72: end node 3 outside 1..2"
                 "2 files, 0 valid, 2 broken or missing")
  if(NOT out MATCHES "${expected}")
    message(FATAL_ERROR "output lacks \"${expected}\":\n${out}")
  endif()
endforeach()

# A folder without the sheet files reports all 15 as missing.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${TOOL} sheets info ${WORK} RESULT_VARIABLE rc OUTPUT_VARIABLE out)
if(NOT rc EQUAL 1 OR NOT out MATCHES "15 files, 0 valid, 15 broken or missing")
  message(FATAL_ERROR "empty folder: exit ${rc}\n${out}")
endif()
