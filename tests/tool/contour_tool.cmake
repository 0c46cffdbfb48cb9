# tundrix-tool contour: the worked triangle and the peak, the log, the line
# file, a refused run; export geojson --curves follows the drawn curve.
set(C ${DATA}/contour)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

include(${CMAKE_CURRENT_LIST_DIR}/../support/run_tool.cmake)

# Values 0, 10, 20 at set value 5: one line from the middle of the 0–10 edge to
# a quarter along the 0–20 edge.
run_tool(contour ${C}/triangle.csv --item 1 --value 5 --area ${C}/view.map --json)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "contour failed (${rc}): ${out}${err}")
endif()
string(JSON nlog LENGTH "${out}" log)
string(JSON last GET "${out}" log 3)
string(JSON nedges LENGTH "${out}" network)
string(JSON nlines LENGTH "${out}" lines)
string(JSON startLon GET "${out}" lines 0 start 0)
string(JSON endLat GET "${out}" lines 0 end 1)
string(JSON mesh GET "${out}" lines 0 startMesh)
string(JSON desc GET "${out}" lines 0 description)
if(NOT nlog EQUAL 4 OR NOT last STREQUAL "作成ライン数 1" OR NOT nedges EQUAL 3 OR NOT nlines EQUAL 1
   OR NOT startLon EQUAL 5076200 OR NOT endLat EQUAL 1548200 OR NOT mesh STREQUAL "644140"
   OR NOT desc STREQUAL "項目1:5")
  message(FATAL_ERROR "unexpected triangle result:\n${out}")
endif()

# The peak: one closed line, written to a line file.
run_tool(contour ${C}/peak.csv --item 1 --value 5 --area ${C}/view.map -o ${WORK}/peak.ldt)
if(NOT rc EQUAL 0 OR NOT out MATCHES "接続ライン数 4\n作成ライン数 1\n$")
  message(FATAL_ERROR "unexpected peak log (${rc}):\n${out}${err}")
endif()
run_tool(export geojson ${WORK}/peak.ldt -o -)
string(JSON n LENGTH "${out}" features 0 geometry coordinates)
string(JSON first GET "${out}" features 0 geometry coordinates 0)
string(JSON final GET "${out}" features 0 geometry coordinates 4)
if(NOT rc EQUAL 0 OR NOT n EQUAL 5 OR NOT first STREQUAL final)
  message(FATAL_ERROR "the peak's line file does not hold one closed line of five places:\n${out}${err}")
endif()

# Curves: 21 samples for each of the four spans and the end.
run_tool(export geojson ${WORK}/peak.ldt -o - --curves)
string(JSON n LENGTH "${out}" features 0 geometry coordinates)
if(NOT rc EQUAL 0 OR NOT n EQUAL 85)
  message(FATAL_ERROR "expected the peak's curve of 85 samples (${rc}):\n${out}${err}")
endif()

# Point 3 left out: too few evaluation points, no result, status 1.
run_tool(contour ${C}/triangle.csv --item 1 --value 5 --area ${C}/view.map --unused 3)
if(NOT rc EQUAL 1 OR NOT out STREQUAL "検索ﾎﾟｲﾝﾄ数 3\n評価ﾎﾟｲﾝﾄ数 2\n評価ﾎﾟｲﾝﾄ数が足りません\n")
  message(FATAL_ERROR "expected a refused run (${rc}):\n${out}${err}")
endif()
run_tool(contour ${C}/triangle.csv --item 1 --value abc --area ${C}/view.map)
if(NOT rc EQUAL 1 OR NOT out STREQUAL "設定値が正しくありません\n")
  message(FATAL_ERROR "expected the set-value message (${rc}):\n${out}${err}")
endif()

# No sheets where --sheets points: a clear error, no output.
run_tool(contour ${C}/triangle.csv --item 1 --value 5 --sheets ${WORK})
if(NOT rc EQUAL 2 OR NOT err MATCHES "no terrain sheets")
  message(FATAL_ERROR "expected the missing-sheets error (${rc}):\n${out}${err}")
endif()

# A line whose record holds mesh codes but no position texts: the curve starts
# where the map places the line, as the straight export does (it once started
# at 0, 0).
run_tool(export geojson ${DATA}/files/line_without_position_text.ldt -o - --curves)
string(JSON first GET "${out}" features 0 geometry coordinates 0 0)
string(JSON straight_n LENGTH "${out}" features 0 geometry coordinates)
if(NOT rc EQUAL 0 OR first LESS 141 OR NOT straight_n EQUAL 64)
  message(FATAL_ERROR "the curve of a line without position texts starts at ${first} (${rc}):\n${out}${err}")
endif()
