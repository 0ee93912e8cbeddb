kelvane_fuzzer(fuzz_cmdline SOURCES cmdline_fuzz.cpp LIBS kelvane_core)
