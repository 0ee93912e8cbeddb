# The emulator against libvterm on the same byte streams.
find_package(PkgConfig REQUIRED)
pkg_check_modules(VTERM REQUIRED IMPORTED_TARGET vterm)
add_executable(bench_emulator emulator_bench.cpp streams.cpp)
target_link_libraries(bench_emulator PRIVATE zelvideo_headless platform Qt6::Widgets PkgConfig::VTERM benchmark::benchmark)
kelvane_warnings(bench_emulator)
