kelvane_fuzzer(fuzz_setup_files SOURCES setup_files_fuzz.cpp LIBS setup_core)
kelvane_fuzzer(fuzz_szdd SOURCES szdd_fuzz.cpp LIBS setup_core)
