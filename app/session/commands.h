// The window command numbers: one table shared by the menus, the toolbar,
// the accelerators, the dialogs, other program windows and the terminal
// library's notifications. DispatchCommand runs one of them.
#pragma once
#include "platform/types.h"

struct TerminalContext;

enum : int {
    CMD_FTP_SERVER_STATE = 301,
    CMD_CONNECT_HOST = 305,
    CMD_EDIT_HOST_FILE = 306,
    CMD_CLEAR_STATUS = 308,
    CMD_PAUSE_DISPLAY = 309,
    CMD_PRINT_USER_FILE = 310,
    CMD_FAQ = 311,
    CMD_GLOBAL_SETTINGS = 313,
    CMD_ONLINE_MANUAL = 316,
    CMD_ANSI_COLORS = 318,
    CMD_HOME_PAGE = 319,
    CMD_FLOATING_INPUT = 329,
    CMD_MODEM_TEST = 337,
    CMD_CHOOSE_MODEM = 338,
    CMD_FTP_CLIENT_TOOLBAR = 348,
    CMD_HELP_KEYWORD = 349,

    CMD_TRANSFER_FIRST = 900,
    CMD_SEND_ZMODEM = 900,
    CMD_SEND_KERMIT = 905,
    CMD_SEND_ASCII = 906,
    CMD_ZMODEM_SEND_NOTIFY = 907,
    CMD_RECEIVE_KERMIT = 915,
    CMD_RECEIVE_ASCII = 916,
    CMD_RECEIVE_ZMODEM = 917,
    CMD_TRANSFER_LAST = 918,
    CMD_NOTIFY_FIRST = 920,
    CMD_NOTIFY_LAST = 949,

    CMD_CONNECT = 10000,
    CMD_DISCONNECT = 10001,
    CMD_PHONE_DIRECTORY = 10002,
    CMD_EXTENDED_DIRECTORY = 10003,
    CMD_PRINT_SCREEN = 10005,
    CMD_SETUP_PRINTER = 10006,
    CMD_SMARTPRINT_FILE = 10007,
    CMD_PRINTER_LOGGING = 10009,
    CMD_SESSION_LOGGING = 10010,
    CMD_EJECT_PAGE = 10011,
    CMD_TRANSPARENT_ON = 10013,
    CMD_TRANSPARENT_OFF = 10014,
    CMD_EXIT = 10016,

    CMD_COPY = 11001,
    CMD_PASTE = 11002,
    CMD_RESET_CURSOR = 11004,
    CMD_RESET_TERMINAL = 11005,
    CMD_SHORT_BREAK = 11006,
    CMD_LONG_BREAK = 11007,
    CMD_TELNET_ABORT = 11008,
    CMD_SAVE_SCREEN = 11010,
    CMD_CLEAR_SCREEN = 11011,
    CMD_CLEAR_SCROLLBACK = 11012,
    CMD_SAVE_SCROLLBACK = 11013,
    CMD_PASTE_IP = 11015,
    CMD_PASTE_FTP = 11016,

    CMD_FONT = 12000,
    CMD_MODEM_SETUP = 12001,
    CMD_SCREEN_COLORS = 12002,
    CMD_KEYBOARD_KEYS = 12003,
    CMD_DESKTOP = 12004,
    CMD_SMARTBUTTONS = 12005,
    CMD_ENCODE_PIN = 12006,
    CMD_TELNET_HANDLER = 12007,
    CMD_SHOW_SCAN_CODES = 12300,
    CMD_ALLOW_MAPPING = 12301,
    CMD_VIDEO_MAPPING = 12302,
    CMD_KEYBOARD_MAPPING = 12303,
    CMD_FINGER = 12400,
    CMD_RESOLVE = 12401,
    CMD_THIS_HOST = 12402,
    CMD_FTP_SERVER = 12403,
    CMD_START_PRINTER = 12404,
    CMD_FTP_CLIENT = 12405,
    CMD_ASCII_TRACE = 12501,
    CMD_SHOW_TRACE = 12502,

    CMD_NEW_WINDOW = 15000,
    CMD_QUICK_LOGIN = 15001,
    CMD_START_EDITOR = 15002,
    CMD_SET_TITLE = 15003,
    CMD_SAVE_POSITION = 15004,
    CMD_WINDOW_LIST_FIRST = 15500,
    CMD_WINDOW_LIST_LAST = 15549,
    CMD_HELP_CONTENTS = 16000,
    CMD_ABOUT = 16001,
    CMD_MOUSE_FIRST = 17000,
    CMD_MOUSE_LAST = 17023,
};

// The keywords the dialogs' Help buttons send with CMD_HELP_KEYWORD: lParam
// points at one of these (only these addresses are ever read).
extern const char kHelpDirectoryMaintenance[];
extern const char kHelpDesktop[];

// Runs the command in wParam (lParam its parameter). Returns 0.
LRESULT DispatchCommand(HWND hwnd, TerminalContext* ctx, WPARAM wParam, LPARAM lParam);

// Whether the command has working code in this build. Menu items of
// commands that have none are grayed at start-up.
bool CommandAvailable(int command);
// Files dropped on the window can be sent (the transfer code is built).
bool DroppedFilesAccepted();
// Grays every item of the menu (and its popups) whose command is not available.
void GrayUnavailableCommands(void* menu);
