kelvane_fuzzer(fuzz_kermit SOURCES kermit_fuzz.cpp LIBS zel500)
