kelvane_fuzzer(fuzz_telnet SOURCES telnet_fuzz.cpp LIBS kelvane_core)
