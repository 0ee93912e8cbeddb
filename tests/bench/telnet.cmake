# End-to-end telnet throughput: a real telnet server's output into a
# headless session window, against a plain socket reader.
add_executable(bench_telnet ${CMAKE_CURRENT_LIST_DIR}/telnet_bench.cpp ${CMAKE_CURRENT_LIST_DIR}/cat_stream.cpp)
target_link_libraries(bench_telnet PRIVATE app_session_fixture kelvane_peers benchmark::benchmark)
kelvane_warnings(bench_telnet)
