kelvane_fuzzer(fuzz_deslogin SOURCES deslogin_fuzz.cpp LIBS kelvane_core zelvideo_headless)
if(TARGET fuzz_deslogin)
  add_dependencies(fuzz_deslogin deslog)
endif()
