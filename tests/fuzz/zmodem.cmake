kelvane_fuzzer(fuzz_zmodem SOURCES zmodem_fuzz.cpp LIBS zel500)
