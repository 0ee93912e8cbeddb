# Kermit throughput on a pty pair: C-Kermit sending to our receive (and our
# send to C-Kermit) against C-Kermit to C-Kermit on the same kind of line.
add_executable(bench_kermit ${CMAKE_CURRENT_LIST_DIR}/kermit_bench.cpp)
target_link_libraries(bench_kermit PRIVATE zel500 kelvane_peers benchmark::benchmark)
kelvane_warnings(bench_kermit)
