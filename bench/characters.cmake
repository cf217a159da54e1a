# 100 characters walking between random points of the ten-room level (path
# follower, agent, animator, root motion) per 60 Hz frame, against the same
# walks on bare path-corridor steps in the same run. Run from the source root
# (it reads the shipped controller and colour asset from assets/). Also the
# same characters as NPCs running IdleJobs from place to place, against the
# plain walkers: the job layer's cost per character and frame.
na_benchmark(bench_characters SOURCES ${CMAKE_CURRENT_LIST_DIR}/CharactersBench.cpp DEPS characters characters_content baselib)
