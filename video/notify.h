// Notifications the emulator raises to its window: WM_COMMAND messages to
// hwndNotify with the identifier in the low word of wParam. 907 and 917 are
// posted (they start file transfers after the block is done); every other
// one is sent and handled before the engine goes on.
#pragma once
#include "video/context.h"

enum : int {
    NOTIFY_ZMODEM_SEND = 907,    // host receiver waits: send files
    NOTIFY_ZMODEM_RECEIVE = 917, // host started a send: receive files
    NOTIFY_SEND_STRING = 921,    // lParam: zero-terminated string for the host
    NOTIFY_BELL = 922,
    NOTIFY_KEYPAD = 923, // 0 application, 1 numeric
    NOTIFY_PRINTER = 925,
    NOTIFY_PRINT_BUFFER_FULL = 926,
    NOTIFY_ROWS = 927, // rows low word, columns high word
    NOTIFY_COLUMNS = 928,
    NOTIFY_KEY_INDICATOR = 929, // indicator high word, state low word
    NOTIFY_FONT_COLUMNS = 930,
    NOTIFY_LEDS = 931,
    NOTIFY_HOST_STRING = 932,
    NOTIFY_KEY_DEFINITION = 933, // 4 key defined, 5 key '0', 6 title
    NOTIFY_DCS_END = 934,
    NOTIFY_LOCATOR = 935,
    NOTIFY_SCO_SWITCH_WINDOW = 936,
};

// Keyboard indicators of notification 929.
enum : int {
    INDICATOR_CAPS_LOCK = 0x14,
    INDICATOR_NUM_LOCK = 0x90,
    INDICATOR_KEYBOARD_LOCK = 0xFFFF
};

void SendNotify(EmulatorState* es, int id, LPARAM lParam);
void PostNotify(EmulatorState* es, int id, LPARAM lParam);
// Notification 921 with a zero-terminated string.
void SendHostReport(EmulatorState* es, const char* text);
