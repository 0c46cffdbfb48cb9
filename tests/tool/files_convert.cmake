# tundrix-tool convert: point layouts both ways and a project split into its
# four files, all byte for byte equal to the example files.
set(F ${DATA}/files)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

function(expect_same a b)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${a} ${b} RESULT_VARIABLE differ)
  if(differ)
    message(FATAL_ERROR "${a} differs from ${b}")
  endif()
endfunction()

function(run)
  execute_process(COMMAND ${TOOL} convert ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "convert ${ARGN} failed (${rc}): ${out}${err}")
  endif()
endfunction()

run(${F}/example.pdt ${WORK}/points.csv)
expect_same(${WORK}/points.csv ${F}/example.csv)
run(${F}/example.csv ${WORK}/points.pdt)
expect_same(${WORK}/points.pdt ${F}/example.pdt)

run(${F}/example.tdx ${WORK}/split)
foreach(ext map ldt pdt tdt)
  expect_same(${WORK}/split/example.${ext} ${F}/example.${ext})
endforeach()

execute_process(COMMAND ${TOOL} convert ${F}/example.ldt ${WORK}/x.csv RESULT_VARIABLE rc ERROR_QUIET)
if(NOT rc EQUAL 2)
  message(FATAL_ERROR "a line file cannot be converted; expected exit status 2, got ${rc}")
endif()
