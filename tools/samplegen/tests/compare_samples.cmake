# Regenerates the text samples into WORK_DIR and fails unless every file equals, byte for byte,
# the committed one in SAMPLES_DIR.
file(REMOVE_RECURSE "${WORK_DIR}")
execute_process(COMMAND "${SAMPLEGEN}" "${WORK_DIR}" RESULT_VARIABLE status OUTPUT_QUIET
                ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "samplegen failed: ${errors}")
endif()
file(GLOB generated RELATIVE "${WORK_DIR}" "${WORK_DIR}/*.pdf")
list(LENGTH generated count)
if(count EQUAL 0)
  message(FATAL_ERROR "samplegen wrote no PDF into ${WORK_DIR}")
endif()
foreach(name IN LISTS generated)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${WORK_DIR}/${name}"
                          "${SAMPLES_DIR}/${name}" RESULT_VARIABLE differs)
  if(NOT differs EQUAL 0)
    message(FATAL_ERROR "${name} differs from the committed sample; run 'make samples' and "
                        "commit the result if the change is intended")
  endif()
endforeach()
message(STATUS "${count} samples reproduced byte for byte")
