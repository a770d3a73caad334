# The replay of the planted target: its clean corpus passes with every file named, and the corpus
# holding the input it aborts on fails, naming that file and none after it.
#   cmake -DREPLAY=<program> -DCORPUS=<folder with clean/ and planted/> -P ExpectReplayResults.cmake
execute_process(COMMAND ${REPLAY} planted_abort ${CORPUS}/clean
                RESULT_VARIABLE clean_result OUTPUT_VARIABLE clean_out ERROR_VARIABLE clean_err)
if(NOT clean_result EQUAL 0)
  message(FATAL_ERROR "the clean corpus failed (${clean_result}):\n${clean_err}")
endif()
foreach(file 1_quiet.txt 2_empty.txt)
  if(NOT clean_err MATCHES "${file}")
    message(FATAL_ERROR "the clean corpus's ${file} was not run:\n${clean_err}")
  endif()
endforeach()
execute_process(COMMAND ${REPLAY} planted_abort ${CORPUS}/planted
                RESULT_VARIABLE planted_result OUTPUT_VARIABLE planted_out ERROR_VARIABLE planted_err)
if(planted_result EQUAL 0)
  message(FATAL_ERROR "the replay passed a target that aborts on a file of its corpus:\n${planted_err}")
endif()
if(NOT planted_err MATCHES "2_trap\\.txt" OR planted_err MATCHES "3_after\\.txt")
  message(FATAL_ERROR "the failed replay does not end at the file it aborted on:\n${planted_err}")
endif()
execute_process(COMMAND ${REPLAY} no_such_target ${CORPUS}/clean RESULT_VARIABLE unknown_result
                OUTPUT_QUIET ERROR_QUIET)
if(NOT unknown_result EQUAL 2)
  message(FATAL_ERROR "an unknown target gave ${unknown_result}, not 2")
endif()
