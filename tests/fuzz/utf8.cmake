kelvane_fuzzer(fuzz_utf8 SOURCES utf8_fuzz.cpp LIBS zelvideo_headless)
