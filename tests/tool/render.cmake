# tundrix-tool render: picture sizes, the area file, refusals.
set(SHEETS ${DATA}/render)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

# Width and height of a PNG from its header.
function(png_size file out_w out_h)
  file(READ ${file} hex OFFSET 16 LIMIT 8 HEX)
  string(SUBSTRING "${hex}" 0 8 w)
  string(SUBSTRING "${hex}" 8 8 h)
  math(EXPR w "0x${w}")
  math(EXPR h "0x${h}")
  set(${out_w} ${w} PARENT_SCOPE)
  set(${out_h} ${h} PARENT_SCOPE)
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/../support/run_tool.cmake)

# Each window size gives its picture height; the width follows the latitude.
foreach(case "small;280" "middle;450" "large;730")
  list(GET case 0 size)
  list(GET case 1 height)
  expect_tool(0 render --sheets ${SHEETS} --size ${size} -o ${WORK}/${size}.png)
  png_size(${WORK}/${size}.png w h)
  # 1.5 x cos(latitude) is 1.04 to 1.13 across Hokkaido.
  math(EXPR low "${height} * 104 / 100")
  math(EXPR high "${height} * 113 / 100")
  if(NOT h EQUAL height OR w LESS low OR w GREATER high)
    message(FATAL_ERROR "${size}: picture ${w} x ${h}")
  endif()
  if(NOT OUT MATCHES "wrote ${WORK}/${size}.png")
    message(FATAL_ERROR "${size}: does not say where: ${OUT}")
  endif()
endforeach()
# The missing sheets are reported, not fatal.
if(NOT ERR MATCHES "skipped 6239.dat")
  message(FATAL_ERROR "missing sheet not reported: ${ERR}")
endif()

# An area file gives the view: one mesh of Sapporo, caption in the short form.
file(WRITE ${WORK}/one.map "GEOBASEDATA\r\n644142\r\n644142\r\n0\r\n0\r\n9999\r\n9999\r\n10000\r\n")
expect_tool(0 render --sheets ${SHEETS} --select 6 --area ${WORK}/one.map --size small -o ${WORK}/one.png)
if(NOT OUT MATCHES "\\(43:0:0.0 141:15:0.0\\)-\\(43:5:0.0 141:22:30.0\\)")
  message(FATAL_ERROR "area view caption: ${OUT}")
endif()

# Without --sheets, the sheets beside the tool: the build copies all 15 there.
expect_tool(0 render --select 6 --size small -o ${WORK}/beside.png)
if(NOT OUT MATCHES "wrote ${WORK}/beside.png" OR ERR MATCHES "skipped")
  message(FATAL_ERROR "sheets beside the tool: ${OUT}\n${ERR}")
endif()

# Mesh lines: drawn over the same view they change the picture, not its size.
expect_tool(0 render --sheets ${SHEETS} --select 6 --area ${WORK}/one.map --size small --mesh 3 -o ${WORK}/mesh.png)
png_size(${WORK}/mesh.png mw mh)
png_size(${WORK}/one.png ow oh)
file(SHA256 ${WORK}/mesh.png with_mesh)
file(SHA256 ${WORK}/one.png without_mesh)
if(with_mesh STREQUAL without_mesh OR NOT mw EQUAL ow OR NOT mh EQUAL oh)
  message(FATAL_ERROR "--mesh 3 drew nothing or changed the size: ${mw} x ${mh}")
endif()

# Refusals.
expect_tool(2 render --sheets ${SHEETS} --mesh 4 -o ${WORK}/x.png)
expect_tool(2 render --sheets ${SHEETS})
expect_tool(2 render --sheets ${SHEETS} --select 16 -o ${WORK}/x.png)
expect_tool(2 render --sheets ${SHEETS} --size huge -o ${WORK}/x.png)
file(WRITE ${WORK}/bad.map "GEOBASEDATA\r\n644142\r\n")
expect_tool(2 render --sheets ${SHEETS} --area ${WORK}/bad.map -o ${WORK}/x.png)
expect_tool(1 render --sheets ${WORK} -o ${WORK}/x.png)
