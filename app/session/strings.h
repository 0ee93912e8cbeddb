// The program's numbered messages: box texts, status texts and tool tips
// are looked up here by number, so every text lives in one table.
#pragma once

// Caption of every message box.
constexpr const char* kAppCaption = "Kelvane";

enum : int {
    IDS_FILTER_TEXT = 341,
    IDS_FILTER_EXE = 342,
    IDS_FILTER_ALL = 343,
    IDS_FILTER_WAV = 344,
    IDS_FILTER_INI = 345,
    IDS_FILTER_TEXT2 = 346,
    IDS_SAVE_AS = 3001,
    IDS_SELECT_LOCAL_FILE = 3003,
    IDS_SELECT_SEND_FILES = 3004,
    IDS_SELECT_SCREEN_FILE = 3006,
    IDS_SELECT_SCROLL_FILE = 3007,
    IDS_MODEM_SETTINGS_FAILED = 3017,
    IDS_PROGRAM_NOT_DEFINED = 3018,
    IDS_PORT_NOT_DEFINED = 3023,
    IDS_MODEM_TEST_TAPI = 3120,
    IDS_HOST_NAME_SPACE = 3121,
    IDS_STILL_CONNECTED = 3122,
    IDS_STILL_WANT_EXIT = 3123,
    IDS_NETWORK_CALL_ACTIVE = 3124,
    IDS_EXIT_WHEN_COMPLETED = 3125,
    IDS_LOGOFF_FIRST = 3126,
    IDS_INVALID_FONT_SIZE = 3127,
    IDS_URL_NOT_FOUND = 3132,
    IDS_NO_CHALLENGE = 3133,
    IDS_TRANSFER_ERROR = 3135,
    IDS_FILE_ERROR = 3136,
    IDS_HOST_DELETE_FAILED = 3137,
    IDS_NO_PRINTER_PORT = 3144,
    IDS_INVALID_COMMAND_OPTION = 3145,
    IDS_PRINTER_OPEN_ERROR = 3147,
    IDS_PRINTER_WRITE_ERROR = 3148,
    IDS_SENDING_FILE = 3151,
    IDS_SEND_FAILED = 3152,
    IDS_MODEM_IN_USE = 3153,
    IDS_MEMORY_ERROR = 3155,
    IDS_PROTECT_FILE_MISSING = 3156,
    IDS_CONNECTION_CLOSED = 3158,
    IDS_SECURITY_VIOLATION = 3159,
};
// Tool tips are numbered like the toolbar commands (10000, 11001, ...).

// The text numbered id, or "" when the table has none (never null).
const char* LoadString(int id);
// Copies the text into out (cut to size - 1) and returns its length.
int LoadString(int id, char* out, int size);
