kelvane_fuzzer(fuzz_hayes SOURCES hayes_fuzz.cpp LIBS zel500)
