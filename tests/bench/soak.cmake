# Soak: random escape grammar through a headless main window, the resident
# set sampled; growth reported, not asserted.
add_executable(bench_soak ${CMAKE_CURRENT_LIST_DIR}/soak_bench.cpp)
target_link_libraries(bench_soak PRIVATE kelvane_core kelvane_escape_grammar benchmark::benchmark)
kelvane_warnings(bench_soak)
