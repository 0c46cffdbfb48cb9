# tundrix-tool check: the example files read, a broken one names its line.
set(F ${DATA}/files)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

execute_process(COMMAND ${TOOL} check ${F}/example.map ${F}/example.ldt ${F}/example.pdt ${F}/example.csv
                        ${F}/example.tdt ${F}/example.tdx
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "check of the examples failed (${rc}): ${out}${err}")
endif()
foreach(expected
    "example.map: area file: range 644142 2500,4000 to 644153 4500,6000, span 12000"
    "example.ldt: line file: 1 line, 2 relay points"
    "example.pdt: point file: 1 point; labels 項目1,"
    "example.csv: point file: 1 point;"
    "example.tdt: text file: 1 text"
    "example.tdx: project file: range 644142 2500,4000 to 644153 4500,6000, span 12000; 1 line, 2 relay points; 1 point; 1 text")
  string(FIND "${out}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "missing \"${expected}\" in:\n${out}")
  endif()
endforeach()

# A line file that holds only its header fails at line 2; the good file
# beside it is still reported.
file(READ ${F}/example.ldt bytes HEX)
string(FIND "${bytes}" "0d0a" eol)
math(EXPR keep "${eol} + 4")
string(SUBSTRING "${bytes}" 0 ${keep} header)
string(REGEX REPLACE "(..)" "\\\\x\\1" header "${header}")
execute_process(COMMAND printf "${header}" OUTPUT_FILE ${WORK}/header_only.ldt)
execute_process(COMMAND ${TOOL} check ${WORK}/header_only.ldt ${F}/example.tdt
                RESULT_VARIABLE rc OUTPUT_VARIABLE out)
if(NOT rc EQUAL 1)
  message(FATAL_ERROR "a failing file must give exit status 1, got ${rc}: ${out}")
endif()
string(FIND "${out}" "header_only.ldt:2: the file ends where a line was expected" at)
string(FIND "${out}" "example.tdt: text file: 1 text" at2)
if(at EQUAL -1 OR at2 EQUAL -1)
  message(FATAL_ERROR "unexpected report:\n${out}")
endif()
