// A measuring aid for the end-to-end benchmark (tests/bench/e2e): off unless
// KELVANE_SCREEN_PROBE names a file.
#pragma once

// With KELVANE_SCREEN_PROBE set, the first frame that puts the text of
// KELVANE_SCREEN_PROBE_TEXT on the screen, with nothing of the terminal left
// to paint, writes the time (seconds since the epoch) to that file.
void InstallScreenProbe();
