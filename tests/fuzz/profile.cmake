kelvane_fuzzer(fuzz_profile SOURCES profile_fuzz.cpp LIBS platform)
