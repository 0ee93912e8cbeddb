kelvane_fuzzer(fuzz_video SOURCES video_fuzz.cpp LIBS zelvideo_headless)
