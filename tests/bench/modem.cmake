# Dial-up throughput: the modem fixture's relayed shell through a
# pseudo-terminal into a headless session window, against a plain reader of
# the same line.
add_executable(bench_modem ${CMAKE_CURRENT_LIST_DIR}/modem_bench.cpp ${CMAKE_CURRENT_LIST_DIR}/cat_stream.cpp)
target_link_libraries(bench_modem PRIVATE app_session_fixture kelvane_peers benchmark::benchmark)
kelvane_warnings(bench_modem)
