# Runs "notaufnahme boot" and "notaufnahme play" on the shipped content and
# fails unless both print the same course: the case played from its archive
# after the start-up load plays as it does from its XML sources.
execute_process(COMMAND ${PROGRAM} boot --content ${CONTENT} OUTPUT_VARIABLE booted ERROR_VARIABLE bootErrors
                RESULT_VARIABLE bootStatus)
execute_process(COMMAND ${PROGRAM} play --content ${CONTENT} OUTPUT_VARIABLE played ERROR_VARIABLE playErrors
                RESULT_VARIABLE playStatus)
if(NOT bootStatus EQUAL 0 OR NOT playStatus EQUAL 0)
  message(FATAL_ERROR "boot exited ${bootStatus}: ${bootErrors}\nplay exited ${playStatus}: ${playErrors}")
endif()
if(NOT booted STREQUAL played)
  message(FATAL_ERROR "the booted course differs from the course played from the sources:\n${booted}\n----\n${played}")
endif()
# Nothing may be logged.
if(NOT bootErrors STREQUAL "")
  message(FATAL_ERROR "the boot logged: ${bootErrors}")
endif()
