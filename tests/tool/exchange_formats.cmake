# tundrix-tool export FORMAT / import: every format GDAL writes is read back by
# GDAL's own ogrinfo (features per layer, places to 1e-7 degree, Japanese
# intact, the Shapefile's through its .cpg); files written by ogr2ogr import
# as they should; a bad call writes nothing.
set(F ${DATA}/files)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
include(${CMAKE_CURRENT_LIST_DIR}/../support/run_tool.cmake)

find_program(OGRINFO ogrinfo)
find_program(OGR2OGR ogr2ogr)
if(NOT OGRINFO OR NOT OGR2OGR)
  message(FATAL_ERROR "ogrinfo and ogr2ogr are needed (scripts/install-deps: gdal-bin)")
endif()

# The example: one line of two relay points, one point (湿地, 項目1 12.5), one
# text (観測所 A), all starting at 141.3501389 43.0701389.
set(IN ${F}/example.ldt ${F}/example.pdt ${F}/example.tdt)

# FORMAT  OUT  LAYER=COUNT...  the text that must show
set(cases
  "kml|out.kml|points:1,lines:1,texts:1|湿地"
  "kmz|out.kmz|points:1,lines:1,texts:1|観測所 A"
  "gpx|out.gpx|waypoints:2,tracks:1|林道"
  "gpkg|out.gpkg|points:1,lines:1,texts:1|項目1 .String. = 12.5"
  "shp|out_points.shp|out_points:1|description_unused"
  "dxf|out.dxf|entities:3|観測所 A"
  "xlsx|out.xlsx|points:1,lines:1,texts:1|湿地")
foreach(c IN LISTS cases)
  string(REPLACE "|" ";" parts "${c}")
  list(GET parts 0 fmt)
  list(GET parts 1 file)
  list(GET parts 2 layers)
  list(GET parts 3 shows)
  set(target ${file})
  if(fmt STREQUAL "shp")
    set(target out.shp)
  endif()
  run_tool(export ${fmt} ${IN} -o ${WORK}/${target})
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "export ${fmt} failed (${rc}): ${out}${err}")
  endif()
  execute_process(COMMAND ${OGRINFO} -al ${WORK}/${file} RESULT_VARIABLE orc OUTPUT_VARIABLE info ERROR_VARIABLE oerr)
  if(NOT orc EQUAL 0)
    message(FATAL_ERROR "ogrinfo did not read ${file}: ${oerr}")
  endif()
  string(REPLACE "," ";" layers "${layers}")
  foreach(l IN LISTS layers)
    string(REPLACE ":" ";" lc "${l}")
    list(GET lc 0 lname)
    list(GET lc 1 lcount)
    execute_process(COMMAND ${OGRINFO} -so ${WORK}/${file} ${lname} OUTPUT_VARIABLE so ERROR_VARIABLE oerr)
    if(NOT so MATCHES "Feature Count: ${lcount}\n")
      message(FATAL_ERROR "${fmt}: layer ${lname} should hold ${lcount} features:\n${so}${oerr}")
    endif()
  endforeach()
  if(NOT shows STREQUAL "description_unused" AND NOT info MATCHES "${shows}")
    message(FATAL_ERROR "${fmt}: ogrinfo does not show ${shows}:\n${info}")
  endif()
  # The start of every object, to 1e-7 degree.
  if(NOT info MATCHES "141\\.3501388" OR NOT info MATCHES "43\\.0701388")
    message(FATAL_ERROR "${fmt}: the place 141.3501389 43.0701389 is not there:\n${info}")
  endif()
endforeach()

# The Shapefile: its text through the .cpg (CP932), one file set per kind.
file(READ ${WORK}/out_points.cpg cpg)
if(NOT cpg MATCHES "932")
  message(FATAL_ERROR "the .cpg says ${cpg}")
endif()
foreach(kind points lines texts)
  foreach(ext shp shx dbf prj cpg)
    if(NOT EXISTS ${WORK}/out_${kind}.${ext})
      message(FATAL_ERROR "out_${kind}.${ext} is missing")
    endif()
  endforeach()
endforeach()
execute_process(COMMAND ${OGRINFO} -al ${WORK}/out_points.shp OUTPUT_VARIABLE info)
execute_process(COMMAND ${OGRINFO} -al ${WORK}/out_texts.shp OUTPUT_VARIABLE tinfo)
if(NOT info MATCHES "descriptio \\(String\\) = 湿地" OR NOT info MATCHES "項目1 \\(String\\) = 12.5"
   OR NOT tinfo MATCHES "text \\(String\\) = 観測所 A")
  message(FATAL_ERROR "the Shapefile's Japanese does not read back:\n${info}${tinfo}")
endif()
file(READ ${WORK}/out_points.dbf dbf HEX)
string(FIND "${dbf}" "8ebc926e" sjis)  # 湿地 in CP932
if(sjis EQUAL -1)
  message(FATAL_ERROR "the .dbf does not hold CP932 text")
endif()

# Plane coordinates: the .prj and the GeoPackage name the zone.
run_tool(export gpkg ${IN} -o ${WORK}/plane.gpkg --zone 12)
execute_process(COMMAND ${OGRINFO} -so ${WORK}/plane.gpkg points OUTPUT_VARIABLE so)
if(NOT rc EQUAL 0 OR NOT so MATCHES "JGD2011 / Japan Plane Rectangular CS XII")
  message(FATAL_ERROR "gpkg --zone 12: ${err}\n${so}")
endif()

# csv: a header that lines up with its rows; CP932 on request.
run_tool(export csv ${IN} -o ${WORK}/out.csv --encoding cp932 --zone 12)
file(READ ${WORK}/out.csv csv HEX)
if(NOT rc EQUAL 0 OR NOT csv MATCHES "^6e616d652c6b696e642c6465736372697074696f6e2c636f6c6f72496e6465782c582c59")
  message(FATAL_ERROR "csv --encoding cp932 --zone 12 (${rc}): ${err}\n${csv}")
endif()

# Files written by another program: ogr2ogr makes GPX, KML and CSV from our
# GeoJSON; each imports with the same point.
run_tool(export geojson ${IN} -o ${WORK}/src.geojson)
execute_process(COMMAND ${OGR2OGR} -f GPX ${WORK}/other.gpx ${WORK}/src.geojson -nln waypoints -nlt POINT
                        -sql "SELECT description AS name FROM src WHERE kind='point'"
                RESULT_VARIABLE orc ERROR_VARIABLE oerr)
execute_process(COMMAND ${OGR2OGR} -f KML ${WORK}/other.kml ${WORK}/src.geojson RESULT_VARIABLE orc2 ERROR_VARIABLE oerr2)
execute_process(COMMAND ${OGR2OGR} -f CSV ${WORK}/other.csv ${WORK}/src.geojson -where "kind='point'"
                        -lco GEOMETRY=AS_XY RESULT_VARIABLE orc3 ERROR_VARIABLE oerr3)
if(NOT orc EQUAL 0 OR NOT orc2 EQUAL 0 OR NOT orc3 EQUAL 0)
  message(FATAL_ERROR "ogr2ogr failed: ${oerr}${oerr2}${oerr3}")
endif()
foreach(other other.gpx other.kml other.csv)
  set(extra)
  if(other STREQUAL "other.csv")
    set(extra --columns X,Y,description)
  endif()
  run_tool(import ${WORK}/${other} -o ${WORK}/back.tdx ${extra})
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "import ${other} (${rc}): ${out}${err}")
  endif()
  run_tool(export geojson ${WORK}/back.tdx -o ${WORK}/back.geojson)
  file(READ ${WORK}/back.geojson json)
  if(NOT json MATCHES "\"coordinates\":\\[141\\.35013889,43\\.07013889\\]" OR NOT json MATCHES "湿地")
    message(FATAL_ERROR "${other} did not land on 141.35013889 43.07013889 as 湿地:\n${out}${err}\n${json}")
  endif()
endforeach()

# Refusals: sima without a zone, kml with one, an unknown format; nothing written.
foreach(args "sima;--zone;0" "kml;--zone;12" "svg")
  list(GET args 0 fmt)
  run_tool(export ${args} ${IN} -o ${WORK}/refused.${fmt})
  if(NOT rc EQUAL 2 OR EXISTS ${WORK}/refused.${fmt})
    message(FATAL_ERROR "export ${args}: status ${rc} (want 2, nothing written): ${err}")
  endif()
endforeach()
run_tool(export sima ${IN} -o ${WORK}/refused.sim)
if(NOT rc EQUAL 2 OR NOT err MATCHES "--zone")
  message(FATAL_ERROR "sima without --zone: ${rc} ${err}")
endif()

# An import that does not fit writes no project; --take-what-fits lists the rest.
file(WRITE ${WORK}/far.csv "name,longitude,latitude\nok,141.35,43.07\nfar,20.5,43.07\n")
run_tool(import ${WORK}/far.csv -o ${WORK}/far.tdx)
if(NOT rc EQUAL 1 OR EXISTS ${WORK}/far.tdx OR NOT err MATCHES "far.csv:3")
  message(FATAL_ERROR "a record off the map: ${rc}\n${out}${err}")
endif()
run_tool(import ${WORK}/far.csv -o ${WORK}/far.tdx --take-what-fits)
if(NOT rc EQUAL 0 OR NOT EXISTS ${WORK}/far.tdx OR NOT err MATCHES "left out: far.csv:3" OR NOT out MATCHES "imported 1 points")
  message(FATAL_ERROR "--take-what-fits: ${rc}\n${out}${err}")
endif()
