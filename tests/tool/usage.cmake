# tundrix-tool arguments and refusals: help on request goes to standard output
# with status 0, a usage error to standard error with status 2, and each
# refusal names what is wrong.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

include(${CMAKE_CURRENT_LIST_DIR}/../support/run_tool.cmake)

# No command at all is a usage error (it printed the help on standard output).
run_tool()
if(NOT rc EQUAL 2 OR NOT out STREQUAL "" OR NOT err MATCHES "usage: tundrix-tool COMMAND")
  message(FATAL_ERROR "no arguments: status ${rc}\nout: ${out}\nerr: ${err}")
endif()
run_tool(--help)
if(NOT rc EQUAL 0 OR NOT err STREQUAL "" OR NOT out MATCHES "usage: tundrix-tool COMMAND")
  message(FATAL_ERROR "--help: status ${rc}\nout: ${out}\nerr: ${err}")
endif()

# An unknown option is not taken as a file name; "--" ends the options.
run_tool(check --bogus ${DATA}/files/example.tdt)
if(NOT rc EQUAL 2 OR NOT err MATCHES "unknown option --bogus" OR NOT out STREQUAL "")
  message(FATAL_ERROR "check --bogus: status ${rc}\nout: ${out}\nerr: ${err}")
endif()
run_tool(check -- ${DATA}/files/example.tdt)
if(NOT rc EQUAL 0 OR NOT out MATCHES "example.tdt: text file: 1 text")
  message(FATAL_ERROR "check -- FILE: status ${rc}\n${out}${err}")
endif()

# A negative latitude reads, but lies outside the mesh system: the latitude
# is named, not the longitude.
run_tool(where "北緯-43°3′5.2″東経141°20′0″")
if(NOT rc EQUAL 2 OR NOT err MATCHES "latitude outside")
  message(FATAL_ERROR "negative latitude: status ${rc}\n${err}")
endif()

# 80 MB of zero bytes parse as ten million empty records, more than any
# terrain holds: sheets info calls it broken, as render does.
execute_process(COMMAND truncate -s 80M ${WORK}/6441.dat RESULT_VARIABLE made)
if(NOT made EQUAL 0)
  message(FATAL_ERROR "cannot make the zero-filled sheet")
endif()
run_tool(sheets info ${WORK}/6441.dat)
if(NOT rc EQUAL 1 OR NOT out MATCHES "broken at byte 262136: more than 32767 records")
  message(FATAL_ERROR "80 MB of zero bytes: status ${rc}\n${out}${err}")
endif()

# --version says the project's version and the licence, and ends; the lean tool answers it
# alone, with nothing beside it to hand the command line to.
file(READ ${DATA}/../../CMakeLists.txt project_text)
string(REGEX MATCH "project\\(Tundrix VERSION ([0-9.]+)" _ "${project_text}")
set(version ${CMAKE_MATCH_1})
file(MAKE_DIRECTORY ${WORK}/alone)
file(COPY ${TOOL} DESTINATION ${WORK}/alone)
get_filename_component(tool_name ${TOOL} NAME)
execute_process(COMMAND ${WORK}/alone/${tool_name} --version RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT version OR NOT rc EQUAL 0 OR NOT out MATCHES "^tundrix-tool ${version}\n.*License GPL-3\\.0-or-later" OR NOT err STREQUAL "")
  message(FATAL_ERROR "--version (project version ${version}): status ${rc}\nout: ${out}\nerr: ${err}")
endif()
