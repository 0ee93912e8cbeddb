kelvane_fuzzer(fuzz_settings SOURCES settings_fuzz.cpp LIBS kelvane_core)
