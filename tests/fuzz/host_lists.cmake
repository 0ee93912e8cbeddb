kelvane_fuzzer(fuzz_host_lists SOURCES host_lists_fuzz.cpp LIBS kelvane_core)
