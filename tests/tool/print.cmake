# tundrix-tool print: the view it prints, an earlier page kept on a failure,
# refusals. The page itself is measured in tests/print/print_ui_test.cpp.
set(SHEETS ${DATA}/render)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

include(${CMAKE_CURRENT_LIST_DIR}/../support/run_tool.cmake)

# The area file gives the view; the project file's own range gives way to it.
file(WRITE ${WORK}/one.map "GEOBASEDATA\r\n644142\r\n644142\r\n0\r\n0\r\n9999\r\n9999\r\n10000\r\n")
expect_tool(0 print --sheets ${SHEETS} --select 6 --project ${DATA}/files/example.tdx --area ${WORK}/one.map -o ${WORK}/one.pdf)
if(NOT OUT MATCHES "wrote ${WORK}/one.pdf" OR NOT OUT MATCHES "北緯43°0′0.0″東経141°15′0.0″")
  message(FATAL_ERROR "area view: ${OUT}")
endif()
file(READ ${WORK}/one.pdf head LIMIT 5 HEX)
if(NOT head STREQUAL "255044462d")  # %PDF-
  message(FATAL_ERROR "not a PDF: ${head}")
endif()
expect_tool(0 print --sheets ${SHEETS} --select 6 --project ${DATA}/files/example.tdx -o ${WORK}/project.pdf)
if(NOT OUT MATCHES "北緯43°2′0.0″東経141°16′52.5″")
  message(FATAL_ERROR "project view: ${OUT}")
endif()

# A failed print leaves an earlier page as it was and no part of the new one.
file(MAKE_DIRECTORY ${WORK}/locked)
file(WRITE ${WORK}/locked/page.pdf "earlier page")
file(MAKE_DIRECTORY ${WORK}/locked/page.pdf.part)  # the page cannot be started there
expect_tool(1 print --sheets ${SHEETS} --select 6 -o ${WORK}/locked/page.pdf)
file(READ ${WORK}/locked/page.pdf kept)
if(NOT kept STREQUAL "earlier page" OR NOT ERR MATCHES "プリンタ設定")
  message(FATAL_ERROR "failed print: '${kept}', ${ERR}")
endif()

# Refusals.
expect_tool(2 print --sheets ${SHEETS})
expect_tool(2 print --sheets ${SHEETS} --select 16 -o ${WORK}/x.pdf)
file(WRITE ${WORK}/bad.map "GEOBASEDATA\r\n644142\r\n")
expect_tool(2 print --sheets ${SHEETS} --area ${WORK}/bad.map -o ${WORK}/x.pdf)
expect_tool(1 print --sheets ${WORK} -o ${WORK}/x.pdf)
