# tundrix-tool where: the worked position in both text forms, and bad input.
execute_process(COMMAND ${TOOL} where "北緯43度3分5.2秒東経141°20′0″"
                OUTPUT_VARIABLE out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "where failed: ${rc}")
endif()
foreach(expected
    "\"longitude\": 5088000" "\"latitude\": 1549852"
    "\"long\": \"北緯43°3′5.2″東経141°20′0.0″\"" "\"short\": \"43:3:5.2 141:20:0.0\""
    "\"firstLevelMesh\": \"6441\"" "\"secondLevelMesh\": \"644142\""
    "\"normX\": 6667" "\"normY\": 6173" "\"name\": \"札幌\""
    "\"thirdLevelMesh\": \"64414266\"" "\"zone\": 12,"
    "{\"zone\": 12, \"epsg\": 6680, \"x\": -104969.00")
  string(FIND "${out}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "missing ${expected} in:\n${out}")
  endif()
endforeach()

execute_process(COMMAND ${TOOL} where 5088000 1549852 OUTPUT_VARIABLE same RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT same STREQUAL out)
  message(FATAL_ERROR "tenths form differs:\n${same}")
endif()

foreach(bad "湿地" "東経141°20′0″北緯43°3′5.2″" "12.5 3")
  separate_arguments(args UNIX_COMMAND "${bad}")
  execute_process(COMMAND ${TOOL} where ${args} OUTPUT_VARIABLE o ERROR_VARIABLE e RESULT_VARIABLE rc)
  if(NOT rc EQUAL 2)
    message(FATAL_ERROR "'${bad}' gave status ${rc}, expected 2")
  endif()
  string(REGEX MATCHALL "\n" lines "${e}")
  list(LENGTH lines n)
  if(NOT n EQUAL 1 OR NOT o STREQUAL "")
    message(FATAL_ERROR "'${bad}': expected one error line and no output, got:\n${e}\n${o}")
  endif()
endforeach()

# X/Y of a zone: the position rounded as the files hold it, the exact one beside it.
execute_process(COMMAND ${TOOL} where --zone 12 -104969.003441 -74676.2524 OUTPUT_VARIABLE out RESULT_VARIABLE rc)
foreach(expected "\"longitude\": 5088000" "\"latitude\": 1549852" "\"exact\": {\"longitude\": 141.33333"
    "\"latitude\": 43.05144" "\"x\": -104969.003441, \"y\": -74676.252400")
  string(FIND "${out}" "${expected}" at)
  if(NOT rc EQUAL 0 OR at EQUAL -1)
    message(FATAL_ERROR "where --zone: missing ${expected} (status ${rc}) in:\n${out}")
  endif()
endforeach()

# A mesh code: its south-west corner and its square.
execute_process(COMMAND ${TOOL} where 64414277 OUTPUT_VARIABLE out RESULT_VARIABLE rc)
foreach(expected "\"longitude\": 5088150" "\"latitude\": 1550100" "\"thirdLevelMesh\": \"64414277\""
    "\"square\": {\"west\": 141.3375000000, \"south\": 43.0583333333, \"east\": 141.3500000000, \"north\": 43.0666666667}")
  string(FIND "${out}" "${expected}" at)
  if(NOT rc EQUAL 0 OR at EQUAL -1)
    message(FATAL_ERROR "where MESHCODE: missing ${expected} (status ${rc}) in:\n${out}")
  endif()
endforeach()

# Refusals of the new forms: one reason on standard error, status 2.
foreach(bad "--zone 14 0 0" "--zone 12 x 0" "--zone 12 0" "644182" "644142775" "64414")
  separate_arguments(args UNIX_COMMAND "${bad}")
  execute_process(COMMAND ${TOOL} where ${args} OUTPUT_VARIABLE o ERROR_VARIABLE e RESULT_VARIABLE rc)
  if(NOT rc EQUAL 2 OR NOT o STREQUAL "" OR e STREQUAL "")
    message(FATAL_ERROR "'${bad}' gave status ${rc}, output '${o}', error '${e}'")
  endif()
endforeach()
