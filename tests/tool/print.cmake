# tundrix-tool print: the view it prints, an earlier page kept on a failure,
# refusals. The page itself is measured in tests/print/print_ui_test.cpp.
set(SHEETS ${DATA}/render)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

function(run_tool expected_rc)
  execute_process(COMMAND ${TOOL} print ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL expected_rc)
    message(FATAL_ERROR "print ${ARGN}: exit ${rc}, expected ${expected_rc}\n${out}\n${err}")
  endif()
  set(OUT "${out}" PARENT_SCOPE)
  set(ERR "${err}" PARENT_SCOPE)
endfunction()

# The area file gives the view; the project file's own range gives way to it.
file(WRITE ${WORK}/one.map "GEOBASEDATA\r\n644142\r\n644142\r\n0\r\n0\r\n9999\r\n9999\r\n10000\r\n")
run_tool(0 --sheets ${SHEETS} --select 6 --project ${DATA}/files/example.tdx --area ${WORK}/one.map -o ${WORK}/one.pdf)
if(NOT OUT MATCHES "wrote ${WORK}/one.pdf" OR NOT OUT MATCHES "北緯43°0′0.0″東経141°15′0.0″")
  message(FATAL_ERROR "area view: ${OUT}")
endif()
file(READ ${WORK}/one.pdf head LIMIT 5 HEX)
if(NOT head STREQUAL "255044462d")  # %PDF-
  message(FATAL_ERROR "not a PDF: ${head}")
endif()
run_tool(0 --sheets ${SHEETS} --select 6 --project ${DATA}/files/example.tdx -o ${WORK}/project.pdf)
if(NOT OUT MATCHES "北緯43°2′0.0″東経141°16′52.5″")
  message(FATAL_ERROR "project view: ${OUT}")
endif()

# A failed print leaves an earlier page as it was and no part of the new one.
file(MAKE_DIRECTORY ${WORK}/locked)
file(WRITE ${WORK}/locked/page.pdf "earlier page")
file(MAKE_DIRECTORY ${WORK}/locked/page.pdf.part)  # the page cannot be started there
run_tool(1 --sheets ${SHEETS} --select 6 -o ${WORK}/locked/page.pdf)
file(READ ${WORK}/locked/page.pdf kept)
if(NOT kept STREQUAL "earlier page" OR NOT ERR MATCHES "プリンタ設定")
  message(FATAL_ERROR "failed print: '${kept}', ${ERR}")
endif()

# Refusals.
run_tool(2 --sheets ${SHEETS})
run_tool(2 --sheets ${SHEETS} --select 16 -o ${WORK}/x.pdf)
file(WRITE ${WORK}/bad.map "GEOBASEDATA\r\n644142\r\n")
run_tool(2 --sheets ${SHEETS} --area ${WORK}/bad.map -o ${WORK}/x.pdf)
run_tool(1 --sheets ${WORK} -o ${WORK}/x.pdf)
