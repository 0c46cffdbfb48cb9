# run_tool(ARGS...): runs ${TOOL} with the arguments and leaves its exit
# status in rc, its standard output in out and its standard error in err.
function(run_tool)
  execute_process(COMMAND ${TOOL} ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(rc ${rc} PARENT_SCOPE)
  set(out "${out}" PARENT_SCOPE)
  set(err "${err}" PARENT_SCOPE)
endfunction()

# expect_tool(RC ARGS...): run_tool, and the test stops unless the exit status
# is RC; the outputs are left in OUT and ERR.
function(expect_tool expected_rc)
  run_tool(${ARGN})
  if(NOT rc EQUAL expected_rc)
    message(FATAL_ERROR "${ARGN}: exit ${rc}, expected ${expected_rc}\n${out}\n${err}")
  endif()
  set(OUT "${out}" PARENT_SCOPE)
  set(ERR "${err}" PARENT_SCOPE)
endfunction()
