# sheets info on the bundled terrain: 15 files, all valid, exit status 0.
execute_process(COMMAND ${TOOL} sheets info ${TERRAIN}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "sheets info exited with ${rc}\n${out}${err}")
endif()
if(NOT out MATCHES "15 files, 15 valid\n")
  message(FATAL_ERROR "expected 15 valid files:\n${out}")
endif()
foreach(expected "6239.dat  函館  \\(sheet 1\\)" "layer 1: [0-9]+ nodes\n    kind 0: [0-9]+ lines"
                 "kind 1: [0-9]+ lines" "kind 2: [0-9]+ lines" "codes 62[0-9]+ to 63[0-9]+")
  if(NOT out MATCHES "${expected}")
    message(FATAL_ERROR "output lacks \"${expected}\":\n${out}")
  endif()
endforeach()
