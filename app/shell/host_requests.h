// What the host may make the window do by itself: raise a message box, open
// a URL, run a program. A host can send such requests as fast as it likes,
// so each box waits for the one before it (further ones are counted in the
// status bar, not shown) and URL requests are taken at most once a second.
#pragma once
#include "platform/types.h"

#include <functional>

struct TerminalContext;

// A box the host caused (string stringId): posted, so the session goes on
// while it is up, and shown from the message loop; while one is waiting or
// up, further ones are only counted in the status bar.
void ShowHostBox(HWND hwnd, TerminalContext* ctx, int stringId, unsigned flags);
// String 3159, through ShowHostBox.
void HostSecurityViolation(HWND hwnd, TerminalContext* ctx);
// The posted box (WM_USER_HOST_BOX) arrives.
void RunHostBox(HWND hwnd, TerminalContext* ctx, WPARAM stringId, LPARAM flags);

// Notification 932 with 0: only with Allow Program Calls, at most one a
// second (dropped ones are counted in the status bar), only a URL the
// settings allow (URLSCHEMES in [TERM]); then LaunchUrl with it (without a
// browser, 3018 as a host box).
void OpenHostUrl(HWND hwnd, TerminalContext* ctx, const char* url);

// Milliseconds of a monotonic clock; tests set their own (nullptr: the real one).
void SetHostRequestClock(std::function<long long()> clock);
