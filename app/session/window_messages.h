// The main window's own messages and timers, one number space each. The
// standard messages keep Windows' numbers (platform/window.h); the status
// bar's messages, panes and pictures are statbar/statbar.h's.
#pragma once
#include "platform/types.h"

// Messages of the main window besides the standard ones.
enum : UINT {
    WM_USER_KEY = WM_USER + 1,          // a key text to send (floating input, status bar box)
    WM_USER_SWITCH = WM_USER + 2,       // another copy asks this one to come to the front
    WM_NET_SOCKET = WM_USER + 100,      // 1124, low word of lParam: FD_READ or FD_CLOSE
    WM_NET_LOOKUP_DONE = WM_USER + 101, // 1125, high word of lParam non-zero: failed
    WM_USER_SCRIPT = WM_USER + 111,     // SmartButton bar clicks and script events
    WM_USER_HOST_BOX = WM_USER + 120,   // a box the host caused, shown from the message loop
    WM_USER_HOST_EDIT = WM_USER + 121,  // the host's edit print file, edited from the message loop
};

// Timers of the main window, by number.
enum : UINT {
    TIMER_FTP_REFOCUS = 1,            // refocus after starting the FTP server (1 s)
    TIMER_CLOSE_AFTER_DISCONNECT = 2, // close after a disconnect when asked to (2 s)
    TIMER_WAIT_PROGRAM = 3,           // wait for a program a script started (800 ms)
    TIMER_BLINK = 4,                  // text blinking (800 ms, the emulator's)
    TIMER_TRANSFER_START = 5,         // start a transfer over telnet (600 ms)
    TIMER_BINARY_WATCHDOG = 6,        // telnet binary-mode watchdog (3 s)
    TIMER_CLOCK = 7,                  // status clock (2 s, then 30 s)
};

// Child window id of the status bar.
enum : int { STATUS_BAR_ID = 417 };
