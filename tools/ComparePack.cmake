# Packs SOURCES with PACK into OUT and fails unless OUT equals SHIPPED byte
# for byte (run as a test: the shipped archive never drifts from its sources).
execute_process(COMMAND ${PACK} ${SOURCES} ${OUT} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "kovant-pack failed (${rc})")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT} ${SHIPPED} RESULT_VARIABLE same)
if(NOT same EQUAL 0)
  message(FATAL_ERROR "${SHIPPED} differs from what its sources pack to; run: kovant-pack ${SOURCES} ${SHIPPED}")
endif()
