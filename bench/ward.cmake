# The whole ward's 60 Hz frame on the shipped level (grown by a ward wing in
# a content folder of its own): 40 patients in beds on their case engines,
# 10 nurses, 5 colleague doctors, the janitor and 20 visitors, against the
# same characters' bare path-corridor steps plus the same patients' case
# engines run bare, in alternating bursts; the frame's parts and the ratio
# are printed. Built with the programs (the headless player's library).
# Run from the source root.
if(TARGET notaufnahme_play)
  na_benchmark(bench_ward SOURCES ${CMAKE_CURRENT_LIST_DIR}/WardBench.cpp
               DEPS notaufnahme_play care platform_nav nlohmann_json::nlohmann_json)
endif()
