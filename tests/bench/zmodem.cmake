# Zmodem throughput on a pty pair: lrzsz to lrzsz against lrzsz to us and us
# to lrzsz, in the same run.
add_executable(bench_zmodem ${CMAKE_CURRENT_LIST_DIR}/zmodem_bench.cpp)
target_link_libraries(bench_zmodem PRIVATE zel500 kelvane_peers benchmark::benchmark)
target_include_directories(bench_zmodem PRIVATE ${PROJECT_SOURCE_DIR})
kelvane_warnings(bench_zmodem)
