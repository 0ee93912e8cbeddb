// What the line benchmarks share: a data file cat by the host's shell, the
// marker the shell prints after it, and the timing of that stream into a
// connected session window against a plain reader's rate.
#pragma once
#include "tests/unit/app/session_fixture.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

// Printed by the shell after the file, so a reader knows it has it all.
extern const char* const kCatMarker;

// Makes the data file (defaultBytes, or KELVANE_BENCH_MB megabytes).
bool MakeCatData(const char* prefix, long defaultBytes);
long CatBytes();
// The shell command: cat of the data file, then the marker.
std::string CatCommand();
double SecondsSince(std::chrono::steady_clock::time_point since);

// The plain reader's rate for the ratio, once it has run.
void SetPlainRate(benchmark::State& state, long bytes, double seconds);
// Types the cat command into the connected session t, waits for the marker
// on its screen and sets the iteration time and the MB/s and ratio counters.
void TimeCatOnScreen(benchmark::State& state, TestSession& t);

// A benchmark program: offscreen, a private runtime directory, message boxes
// answered; runs the benchmarks and removes the data file.
int RunCatBenchmarks(int argc, char** argv, const char* prefix, long defaultBytes);
