# tundrix-tool export geojson: the example objects as one FeatureCollection that
# GDAL reads.
set(F ${DATA}/files)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

execute_process(COMMAND ${TOOL} export geojson ${F}/example.ldt ${F}/example.pdt ${F}/example.tdt ${F}/example.map
                        -o ${WORK}/out.geojson
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "export failed (${rc}): ${out}${err}")
endif()
file(READ ${WORK}/out.geojson json)
string(JSON type GET "${json}" type)
string(JSON count LENGTH "${json}" features)
if(NOT type STREQUAL "FeatureCollection" OR NOT count EQUAL 3)
  message(FATAL_ERROR "expected a FeatureCollection of 3 features:\n${json}")
endif()
string(JSON kind GET "${json}" features 1 properties kind)
string(JSON lon GET "${json}" features 1 geometry coordinates 0)
string(JSON item GET "${json}" features 1 properties "項目1")
if(NOT kind STREQUAL "point" OR NOT lon MATCHES "^141\\.3501388" OR NOT item STREQUAL "12.5")
  message(FATAL_ERROR "unexpected point feature:\n${json}")
endif()

find_program(OGRINFO ogrinfo)
if(OGRINFO)
  execute_process(COMMAND ${OGRINFO} -al -so ${WORK}/out.geojson RESULT_VARIABLE rc OUTPUT_VARIABLE info ERROR_VARIABLE err)
  string(FIND "${info}" "Feature Count: 3" at)
  if(NOT rc EQUAL 0 OR at EQUAL -1)
    message(FATAL_ERROR "ogrinfo did not read the export (${rc}):\n${info}${err}")
  endif()
endif()

# A file that cannot be read stops the export before anything is written.
execute_process(COMMAND ${TOOL} export geojson ${F}/example.tdt ${WORK}/missing.ldt -o ${WORK}/none.geojson
                RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
if(NOT rc EQUAL 1 OR EXISTS ${WORK}/none.geojson)
  message(FATAL_ERROR "a missing input must fail with status 1 and write nothing (got ${rc})")
endif()
