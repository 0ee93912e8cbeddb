kelvane_fuzzer(fuzz_keyset SOURCES keyset_fuzz.cpp LIBS kelvane_core)
