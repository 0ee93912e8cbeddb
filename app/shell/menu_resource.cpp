/*
 * Keeps two menus as flat constant tables and turns either one into a tree of HMENUs on request.
 * load makes the bar and one popup for each top-level line, and build fills a popup, calling
 * itself for nested ones. Both advance the same index, so the tables are read once from front to
 * back and the order of the lines is the structure of the menu. A popup line therefore needs its
 * own end mark, and moving lines changes the positions by which other code finds popups. Each load
 * call builds a new tree and hands it to the caller.
 */
#include "app/shell/menu_resource.h"

#include "app/session/commands.h"

#include <cstdint>

namespace {

// One menu line: a command item, a separator (id 0, no text), or a popup
// (id -1) whose items follow up to the matching end mark (id -2).
struct MenuLine {
    // A command number must differ from kSep, kPopup and kEnd, because build tests for those
    // values first and takes anything else for a command.
    int id;
    const char* text;
    // Read only for command lines; build ignores it on separators and popups. Lines that leave it
    // out get 0, which equals MF_ENABLED and MF_UNCHECKED.
    unsigned flags = 0;
};

constexpr int kSep = 0, kPopup = -1, kEnd = -2;

// The top-level popups land at File 0, Edit 1, Options 2, Send 3, Receive 4, Window 5 and Help 6.
// The MENU_POS_ constants in the header repeat some of these numbers, so adding a top-level popup
// before Window means changing them too. Setup, Tools and Trace lie inside Options and take no
// top-level position.
constexpr MenuLine kMainMenu[] = {
    {kPopup, "&File"},
    {CMD_CONNECT, "&Connect"},
    {CMD_DISCONNECT, "&Disconnect"},
    {CMD_PHONE_DIRECTORY, "&Phone Directory..."},
    {CMD_EXTENDED_DIRECTORY, "Extended &Host Directory"},
    {kSep, nullptr},
    {CMD_PRINT_SCREEN, "P&rint Screen"},
    {CMD_SETUP_PRINTER, "&Setup Printer..."},
    {CMD_SMARTPRINT_FILE, "Process SmartPrint F&ile"},
    {kSep, nullptr},
    {CMD_PRINTER_LOGGING, "Printer L&ogging"},
    {CMD_SESSION_LOGGING, "Session &Logging..."},
    {CMD_EJECT_PAGE, "&Eject Printer Page"},
    {kSep, nullptr},
    {CMD_TRANSPARENT_ON, "Transparent Printing O&n"},
    {CMD_TRANSPARENT_OFF, "Transparent Printing O&ff"},
    {kSep, nullptr},
    {CMD_EXIT, "E&xit"},
    {kEnd, nullptr},
    {kPopup, "&Edit"},
    {CMD_COPY, "&Copy\tCtrl+Ins", MF_GRAYED},
    {CMD_PASTE, "&Paste\tShift+Ins", MF_GRAYED},
    {kSep, nullptr},
    {CMD_RESET_CURSOR, "&Reset Cursor"},
    {CMD_RESET_TERMINAL, "Reset &Terminal"},
    {CMD_SHORT_BREAK, "Send Short Break (&250ms)"},
    {CMD_LONG_BREAK, "Send Long Break (&1500ms)"},
    {CMD_TELNET_ABORT, "Send Telnet &Abort Process"},
    {kSep, nullptr},
    {CMD_SAVE_SCREEN, "&Save Screen..."},
    {CMD_CLEAR_SCREEN, "C&lear Screen"},
    {CMD_CLEAR_SCROLLBACK, "Cl&ear Scroll Buffer"},
    {CMD_SAVE_SCROLLBACK, "Save Scroll &Buffer As..."},
    {kSep, nullptr},
    {CMD_PASTE_IP, "Paste &IP Address"},
    {CMD_PASTE_FTP, "Paste &FTP Request"},
    {kEnd, nullptr},
    {kPopup, "&Options"},
    {kPopup, "&Setup"},
    {CMD_FONT, "F&ont..."},
    {CMD_MODEM_SETUP, "&Modem..."},
    {CMD_SCREEN_COLORS, "Screen &Colors..."},
    {CMD_KEYBOARD_KEYS, "&Keyboard Keys..."},
    {CMD_DESKTOP, "&Desktop Settings..."},
    {CMD_SMARTBUTTONS, "&SmartButton keys..."},
    {CMD_ENCODE_PIN, "E&ncode PIN Number..."},
    {CMD_TELNET_HANDLER, "Set Registry &Telnet Handler..."},
    {kSep, nullptr},
    {CMD_GLOBAL_SETTINGS, "&Global Settings..."},
    {kSep, nullptr},
    {kPopup, "&International Video/Keyboard"},
    {CMD_SHOW_SCAN_CODES, "&Show Scan Codes"},
    {CMD_ALLOW_MAPPING, "&Allow Mapping..."},
    {CMD_VIDEO_MAPPING, "&Video Mapping..."},
    {CMD_KEYBOARD_MAPPING, "&Keyboard Mapping..."},
    {kEnd, nullptr},
    {kEnd, nullptr},
    {kPopup, "T&ools"},
    {CMD_FINGER, "&Finger..."},
    {CMD_RESOLVE, "&Resolve..."},
    {CMD_THIS_HOST, "This &Host..."},
    {CMD_FTP_SERVER, "FTP &Server"},
    {CMD_START_PRINTER, "Start &Printer"},
    {CMD_FLOATING_INPUT, "Floating &Input"},
    {CMD_FTP_CLIENT, "Start FTP &Client"},
    {kEnd, nullptr},
    {kSep, nullptr},
    {kPopup, "&Trace"},
    {CMD_ASCII_TRACE, "&ASCII Trace..."},
    {CMD_SHOW_TRACE, "Display Ascii Trace"},
    {kEnd, nullptr},
    {kEnd, nullptr},
    {kPopup, "&Send"},
    {CMD_SEND_ASCII, "&ASCII"},
    {CMD_SEND_KERMIT, "&KERMIT"},
    {CMD_SEND_ZMODEM, "&ZMODEM"},
    {kEnd, nullptr},
    {kPopup, "&Receive"},
    {CMD_RECEIVE_ASCII, "&ASCII"},
    {CMD_RECEIVE_KERMIT, "&KERMIT"},
    {CMD_RECEIVE_ZMODEM, "&ZMODEM"},
    {kEnd, nullptr},
    {kPopup, "&Window"},
    {CMD_NEW_WINDOW, "&New Window"},
    {CMD_QUICK_LOGIN, "&Quick Login"},
    {CMD_START_EDITOR, "Start &Editor"},
    {CMD_SET_TITLE, "Set Window &Title"},
    {CMD_SAVE_POSITION, "&Save Current Window Position"},
    {kSep, nullptr},
    {kEnd, nullptr},
    {kPopup, "&Help"},
    {CMD_FAQ, "&FAQ"},
    {kSep, nullptr},
    {CMD_HELP_CONTENTS, "&Contents"},
    {kSep, nullptr},
    {CMD_ONLINE_MANUAL, "Online &Manual"},
    {CMD_HOME_PAGE, "Kelvane &Home Page"},
    {kSep, nullptr},
    {CMD_ABOUT, "&About Kelvane..."},
    {kEnd, nullptr},
};

// Each number is 17000 plus the line's position in the popup, separators counted: the separator
// after 17004 takes position 5, so Copy at position 6 is 17006. The same numbers are repeated in
// mouse_menu.cpp and must stay equal there.
constexpr MenuLine kMouseMenu[] = {
    {kPopup, ""},
    {17000, "Launch this URL"},
    {17001, "Send this string"},
    {17002, "Send this string with nl"},
    {17003, "Start BBS Internet Door"},
    {17004, "Compute S/Key - OTP Response"},
    {kSep, nullptr},
    {17006, "Copy"},
    {17007, "Paste"},
    {kSep, nullptr},
    {17009, "Clear Screen"},
    {17010, "Print Screen"},
    {17011, "Edit Scroll Buffer"},
    {17012, "Print Scroll Buffer"},
    {17013, "Print Highlighted Text"},
    {17014, "Show clipboard contents"},
    {kSep, nullptr},
    {17016, "Reset Cursor"},
    {17017, "Clear Scroll Buffer"},
    {17018, "Save Scroll Buffer As..."},
    {kSep, nullptr},
    {17020, "Paste IP Address"},
    {17021, "Paste FTP Request"},
    {kSep, nullptr},
    {17023, "End Menu"},
    {kEnd, nullptr},
};

// Builds the items from lines[*at] up to the end mark of this level.
template <size_t N> void build(HMENU menu, const MenuLine (&lines)[N], size_t* at) {
    // The bound ends the walk at the end of the table even where an end mark is left out.
    while (*at < N) {
        // The index moves on before the line is examined, so a nested build starts at the popup's
        // first item and not at the popup line again.
        const MenuLine& l = lines[(*at)++];
        // The end mark is already consumed here, so the calling level goes on with the line after
        // it.
        if (l.id == kEnd) return;
        if (l.id == kSep) {
            AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
        } else if (l.id == kPopup) {
            HMENU popup = CreatePopupMenu();
            // On return the index stands after the popup's end mark. l still refers to the popup's
            // own line in the constant table, so its text can be used below.
            build(popup, lines, at);
            AppendMenu(menu, MF_POPUP, reinterpret_cast<std::uintptr_t>(popup), l.text);
        } else {
            // MF_STRING is 0, so the line's own flags decide the state: Edit's Copy is added with
            // MF_GRAYED, and a line without flags is added enabled.
            AppendMenu(menu, MF_STRING | l.flags, std::uintptr_t(l.id), l.text);
        }
    }
}

// Takes every line it meets at the top level for a popup without looking at its id. A command or
// separator placed there would open a popup that swallows the lines up to the next end mark.
template <size_t N> HMENU load(const MenuLine (&lines)[N]) {
    HMENU bar = CreateMenu();
    size_t at = 0;
    while (at < N) {
        const MenuLine& l = lines[at++];
        HMENU popup = CreatePopupMenu();
        build(popup, lines, &at);
        AppendMenu(bar, MF_POPUP, reinterpret_cast<std::uintptr_t>(popup), l.text);
    }
    // The bar owns the popups appended to it, so a single DestroyMenu on the bar frees the whole
    // tree.
    return bar;
}

} // namespace

HMENU LoadMainMenu() {
    return load(kMainMenu);
}
// The result is the bar, not the popup to show; that one is the submenu at position 0.
HMENU LoadMouseMenu() {
    return load(kMouseMenu);
}
