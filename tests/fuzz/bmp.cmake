kelvane_fuzzer(fuzz_bmp SOURCES bmp_fuzz.cpp LIBS zelvideo)
