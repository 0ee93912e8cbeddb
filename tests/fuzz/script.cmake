kelvane_fuzzer(fuzz_script SOURCES script_fuzz.cpp LIBS kelvane_core zelvideo_headless)
