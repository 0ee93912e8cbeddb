kelvane_fuzzer(fuzz_telnet_url SOURCES telnet_url_fuzz.cpp LIBS kelvane_core)
