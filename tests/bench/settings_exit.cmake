# The exit of a main window with a big settings file: every global key is
# written back into it.
add_executable(bench_settings_exit ${CMAKE_CURRENT_LIST_DIR}/settings_exit_bench.cpp)
target_link_libraries(bench_settings_exit PRIVATE kelvane_core benchmark::benchmark)
kelvane_warnings(bench_settings_exit)
