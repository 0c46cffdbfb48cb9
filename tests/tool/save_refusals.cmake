# Every tundrix-tool command that writes either does all it says or changes
# nothing and says why with a non-zero status. Each case once reported success
# (or half a success) and left a broken, missing or mixed result behind.
set(F ${DATA}/files)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

include(${CMAKE_CURRENT_LIST_DIR}/../support/run_tool.cmake)

# Runs the tool with no room to write (a file size limit of `blocks` 512-byte
# blocks; the limit's signal ignored so that a write just fails, as on a full
# disk).
function(run_tool_on_full_disk blocks)
  string(REPLACE ";" " " args "${ARGN}")
  execute_process(COMMAND sh -c "trap '' XFSZ; ulimit -f ${blocks}; exec \"${TOOL}\" ${args}"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(rc ${rc} PARENT_SCOPE)
  set(out "${out}" PARENT_SCOPE)
  set(err "${err}" PARENT_SCOPE)
endfunction()

function(expect_failed what)
  if(rc EQUAL 0 OR err STREQUAL "")
    message(FATAL_ERROR "${what}: expected a failure with a reason, got ${rc}:\n${out}${err}")
  endif()
endfunction()

# ---- render and sheets picture on a full disk: the previous picture stays.
run_tool(render --sheets ${DATA}/render -o ${WORK}/map.png)
run_tool(sheets picture ${TERRAIN} -o ${WORK}/sheets.png)
file(SHA256 ${WORK}/map.png map_before)
file(SHA256 ${WORK}/sheets.png sheets_before)
run_tool_on_full_disk(1 render --sheets ${DATA}/render --size large -o ${WORK}/map.png)
expect_failed("render on a full disk")
run_tool_on_full_disk(0 sheets picture ${TERRAIN} -o ${WORK}/sheets.png)
expect_failed("sheets picture on a full disk")
file(SHA256 ${WORK}/map.png map_after)
file(SHA256 ${WORK}/sheets.png sheets_after)
if(NOT map_before STREQUAL map_after OR NOT sheets_before STREQUAL sheets_after)
  message(FATAL_ERROR "a picture that could not be written replaced the previous one")
endif()

# ---- convert IN.tdx OUTDIR: all four files or none, and no new folder left.
# No display range (the area section lacks its magic word): the .map would
# hold span 0, which check rejects.
run_tool(convert ${F}/project_without_range.tdx ${WORK}/no_range)
expect_failed("convert of a project without a range")
# No text: the .tdt would hold its header alone, which does not read back.
run_tool(convert ${F}/project_without_texts.tdx ${WORK}/no_texts)
expect_failed("convert of a project without texts")
if(NOT err MATCHES "no placed text")
  message(FATAL_ERROR "convert does not say why:\n${err}")
endif()
# A full disk while the new folder is being filled.
run_tool_on_full_disk(0 convert ${F}/example.tdx ${WORK}/full)
expect_failed("convert on a full disk")
foreach(dir no_range no_texts full)
  if(EXISTS ${WORK}/${dir})
    message(FATAL_ERROR "a failed convert left ${WORK}/${dir} behind")
  endif()
endforeach()
# A later file that cannot be written: the earlier ones are not written either.
file(MAKE_DIRECTORY ${WORK}/split/example.pdt)
run_tool(convert ${F}/example.tdx ${WORK}/split)
expect_failed("convert onto a folder named like its point file")
file(GLOB left RELATIVE ${WORK}/split ${WORK}/split/*)
if(NOT left STREQUAL "example.pdt")
  message(FATAL_ERROR "a failed convert wrote some of its files: ${left}")
endif()

# ---- contour -o with no line made: no header-only line file.
file(WRITE ${WORK}/lines.ldt "previous")
run_tool(contour ${DATA}/contour/peak.csv --item 1 --value 10 --area ${DATA}/contour/view.map -o ${WORK}/lines.ldt)
expect_failed("contour -o without a line made")
file(READ ${WORK}/lines.ldt kept)
if(NOT kept STREQUAL "previous" OR NOT out MATCHES "作成ライン数 0")
  message(FATAL_ERROR "contour -o replaced the line file although no line was made:\n${out}")
endif()

# ---- sheets build: never through a planted NAME.tmp link, all fifteen or none.
set(SHORE ${DATA}/sheets/shore_small.txt)
set(RIVERS ${DATA}/sheets/rivers_small.txt)
run_tool(sheets build --shore ${SHORE} -o ${WORK}/sheets)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "sheets build failed (${rc}):\n${out}${err}")
endif()
file(SHA256 ${WORK}/sheets/6441.dat built)
file(WRITE ${WORK}/victim "not a sheet")
file(CREATE_LINK ${WORK}/victim ${WORK}/sheets/6441.dat.tmp SYMBOLIC)
# Sheet 12 (6545.dat) cannot be replaced: it is a folder now.
file(REMOVE ${WORK}/sheets/6545.dat)
file(MAKE_DIRECTORY ${WORK}/sheets/6545.dat)
run_tool(sheets build --shore ${SHORE} --rivers ${RIVERS} -o ${WORK}/sheets)
expect_failed("sheets build onto a folder named like a sheet")
file(READ ${WORK}/victim victim)
file(SHA256 ${WORK}/sheets/6441.dat after)
if(NOT victim STREQUAL "not a sheet" OR NOT built STREQUAL after)
  message(FATAL_ERROR "a failed sheets build changed the sheets or followed the planted link")
endif()
file(GLOB left RELATIVE ${WORK}/sheets ${WORK}/sheets/.*)
if(left)
  message(FATAL_ERROR "sheets build left temporary files: ${left}")
endif()

# ---- export: a pipe is not replaced by a regular file; a file name that is
# not UTF-8 still gives valid JSON.
execute_process(COMMAND mkfifo ${WORK}/pipe.geojson)
run_tool(export geojson ${F}/example.tdt -o ${WORK}/pipe.geojson)
expect_failed("export onto a pipe")
execute_process(COMMAND test -p ${WORK}/pipe.geojson RESULT_VARIABLE not_fifo)
if(not_fifo)
  message(FATAL_ERROR "export replaced the pipe with a file")
endif()
execute_process(COMMAND sh -c "cp \"$1\" \"$2/$(printf 'x\\377.tdt')\"" sh ${F}/example.tdt ${WORK})
file(GLOB odd ${WORK}/x*)
run_tool(export geojson ${odd} -o ${WORK}/odd.geojson)
file(READ ${WORK}/odd.geojson hex HEX)
string(REGEX MATCH "^(..)*ff" raw_ff "${hex}")
string(FIND "${hex}" "efbfbd" replacement)
if(NOT rc EQUAL 0 OR raw_ff OR replacement EQUAL -1)
  message(FATAL_ERROR "export of a file whose name is not UTF-8 (${rc}): ${err}")
endif()
