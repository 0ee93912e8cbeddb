/*
 * Maps message numbers to fixed texts held in one constant table. One overload of LoadString scans
 * the table and hands out a pointer to the literal itself; the other calls it and copies the text
 * into the caller's buffer, cutting it to fit. Nothing here is allocated or changed at run time,
 * so the pointers stay valid for the whole run.
 */
#include "app/session/strings.h"

#include <cstring>

namespace {

struct StringEntry {
    int id;
    // Must not be null, since the copying overload passes it to strlen.
    const char* text;
};

// Sorted by number. Texts are the program's own, kept exactly.
constexpr StringEntry kStrings[] = {
    {IDS_FILTER_TEXT, "Text Files(*.txt)|*.txt|All Files (*.*)|*.*|"},
    {IDS_FILTER_EXE, "EXE Files(*.exe)|*.exe|All Files (*.*)|*.*|"},
    {IDS_FILTER_ALL, "All Files(*.*)|*.*|"},
    {IDS_FILTER_WAV, "WAV Files(*.wav)|*.wav|All Files (*.*)|*.*|"},
    {IDS_FILTER_INI, "INI  Files(*.ini)|*.ini|All Files (*.*)|*.*|"},
    {IDS_FILTER_TEXT2, "Text Files(*.txt)|*.txt|All Files (*.*)|*.*|"},
    {348, "Start FTP Program"},
    {3000, "Select Trace File Name"},
    {IDS_SAVE_AS, "Save as"},
    {IDS_SELECT_LOCAL_FILE, "Select local file name"},
    {IDS_SELECT_SEND_FILES, "Select Files(s) to send"},
    {3005, "Select Log File Name"},
    {IDS_SELECT_SCREEN_FILE, "Select Screen File Name"},
    {IDS_SELECT_SCROLL_FILE, "Select Scroll Dump File Name"},
    {3009, "Select Phrase File"},
    {IDS_MODEM_SETTINGS_FAILED, "Modem Settings Failed!"},
    {3010, "Select International Mapping File"},
    {IDS_PORT_NOT_DEFINED, "Port not defined! Refer to help (Modem Setup)"},
    {IDS_PROGRAM_NOT_DEFINED,
     "This user program has not been defined!\nSee Options-Setup-Global Settings-Applications."},
    {IDS_MODEM_TEST_TAPI, "Modem Test is not supported in TAPI mode!"},
    {IDS_HOST_NAME_SPACE, "Host names cannot begin with a space!"},
    {IDS_STILL_CONNECTED, "Kelvane is still connected!"},
    {IDS_STILL_WANT_EXIT, "Do you still want to exit?"},
    {IDS_NETWORK_CALL_ACTIVE, "A Network call is still active!"},
    {IDS_EXIT_WHEN_COMPLETED, "Kelvane will exit when it has completed!"},
    {IDS_LOGOFF_FIRST, "You are still connected to the host, please loggof first!"},
    {IDS_INVALID_FONT_SIZE, "Warning, Invalid font size!\nPlease select a smaller font."},
    {IDS_URL_NOT_FOUND, "URL was not found"},
    {IDS_NO_CHALLENGE, "Could not find the challenge"},
    {IDS_TRANSFER_ERROR, "File Transfer Error!"},
    {IDS_FILE_ERROR, "An error occurred processing the following file!"},
    {IDS_HOST_DELETE_FAILED, "Host Delete Failed!"},
    {IDS_NO_PRINTER_PORT, "Cannot get Printer Port!"},
    {IDS_INVALID_COMMAND_OPTION, "Invalid command line option!"},
    {IDS_PRINTER_OPEN_ERROR, "Error opening printer!"},
    {IDS_PRINTER_WRITE_ERROR, "Error writing to printer!"},
    {IDS_SENDING_FILE, "Sending file to host"},
    {IDS_SEND_FAILED, "Send Failed!"},
    {IDS_MODEM_IN_USE, "Modem is already in use or communication port is bad!"},
    {IDS_MEMORY_ERROR, "Memory Allocation Error!"},
    {IDS_PROTECT_FILE_MISSING,
     "Kelvane Protection requires a protection file!\nRefer to the Help|FAQ for assistance."},
    {IDS_CONNECTION_CLOSED, "Network Connection Closed!"},
    {IDS_SECURITY_VIOLATION, "Security Violation, Host requesed local program execution!"},
    {10000, "Connect"},
    {10001, "Disconnect"},
    {10002, "Phone Directory"},
    {11001, "Copy"},
    {11002, "Paste"},
    {11010, "Save Screen"},
    {12000, "Font"},
    {12002, "Window Colors"},
    {12003, "Define Keys"},
    {12004, "Desktop Settings"},
    {12403, "Start FTP Server"},
    {12404, "Start User Printer"},
};

} // namespace

const char* LoadString(int id) {
    // A linear scan that stops at the first match: entries may stand in any order, and of two with
    // the same number the later one is never found.
    for (const StringEntry& e : kStrings)
        if (e.id == id) return e.text;
    // The result can go straight to strlen, but an unknown number looks the same to the caller as
    // an empty text.
    return "";
}

int LoadString(int id, char* out, int size) {
    // With no room even for the terminator, out stays untouched; an unknown number instead writes
    // an empty string, and both return 0.
    if (!out || size <= 0) return 0;
    const char* text = LoadString(id);
    int n = int(std::strlen(text));
    // Leaves one byte for the terminator: with size 5, "Connect" (7 characters) becomes "Conn" and
    // 4 is returned; with size 1 only the terminator is written.
    if (n > size - 1) n = size - 1;
    std::memcpy(out, text, size_t(n));
    out[n] = '\0';
    return n;
}
