# sheets picture redraws the committed selection picture from the bundled
# sheets byte for byte, so the picture and the terrain never drift apart.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${TOOL} sheets picture ${TERRAIN} -o ${WORK}/sheet_picture.png
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "sheets picture exited with ${rc}\n${out}${err}")
endif()
file(SHA256 ${WORK}/sheet_picture.png drawn)
file(SHA256 ${TERRAIN}/../../resources/sheet_picture.png committed)
if(NOT drawn STREQUAL committed)
  message(FATAL_ERROR "resources/sheet_picture.png is not what sheets picture draws from ${TERRAIN}: "
                      "run scripts/make-terrain")
endif()
file(READ ${WORK}/sheet_picture.png head LIMIT 24 HEX)
# PNG signature, IHDR, width 300 (0x12c), height 244 (0xf4), 1 bit per pixel.
if(NOT head MATCHES "^89504e470d0a1a0a0000000d494844520000012c000000f4")
  message(FATAL_ERROR "not a 300 x 244 PNG: ${head}")
endif()
