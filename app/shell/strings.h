// The program's numbered messages: box texts, status texts and tool tips
// are looked up here by number, so every text lives in one table.
#pragma once

// Caption of every message box.
constexpr const char* kAppCaption = "Kelvane";

enum : int {
    IDS_PROGRAM_NOT_DEFINED = 3018,
    IDS_STILL_CONNECTED = 3122,
    IDS_STILL_WANT_EXIT = 3123,
    IDS_NETWORK_CALL_ACTIVE = 3124,
    IDS_EXIT_WHEN_COMPLETED = 3125,
    IDS_LOGOFF_FIRST = 3126,
    IDS_FILE_ERROR = 3136,
    IDS_HOST_DELETE_FAILED = 3137,
    IDS_SENDING_FILE = 3151,
    IDS_PROTECT_FILE_MISSING = 3156,
    IDS_CONNECTION_CLOSED = 3158,
    IDS_SECURITY_VIOLATION = 3159,
};

// The text numbered id, or "" when the table has none (never null).
const char* LoadString(int id);
// Copies the text into out (cut to size - 1) and returns its length.
int LoadString(int id, char* out, int size);
