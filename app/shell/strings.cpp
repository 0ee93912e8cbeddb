/*
 * Finds message texts by number in a constant table and hands them out as a pointer to the literal
 * or as a copy in the caller's buffer. The copying form goes through the pointer form, so both
 * yield an empty text for a number the table lacks.
 */
#include "app/shell/strings.h"

#include <cstring>

namespace {

struct StringEntry {
    int id;
    const char* text;
};

// Sorted by number. Texts are the program's own, kept exactly.
constexpr StringEntry kStrings[] = {
    {IDS_PROGRAM_NOT_DEFINED,
     "This user program has not been defined!\nSee Options-Setup-Global Settings-Applications."},
    {IDS_STILL_CONNECTED, "Kelvane is still connected!"},
    {IDS_STILL_WANT_EXIT, "Do you still want to exit?"},
    {IDS_NETWORK_CALL_ACTIVE, "A Network call is still active!"},
    {IDS_EXIT_WHEN_COMPLETED, "Kelvane will exit when it has completed!"},
    {IDS_LOGOFF_FIRST, "You are still connected to the host, please loggof first!"},
    {IDS_FILE_ERROR, "An error occurred processing the following file!"},
    {IDS_HOST_DELETE_FAILED, "Host Delete Failed!"},
    {IDS_SENDING_FILE, "Sending file to host"},
    {IDS_PROTECT_FILE_MISSING,
     "Kelvane Protection requires a protection file!\nRefer to the Help|FAQ for assistance."},
    {IDS_CONNECTION_CLOSED, "Network Connection Closed!"},
    {IDS_SECURITY_VIOLATION, "Security Violation, Host requesed local program execution!"},
};

} // namespace

// Takes the first match from the top; the result is static storage and must not be freed.
const char* LoadString(int id) {
    for (const StringEntry& e : kStrings)
        if (e.id == id) return e.text;
    return "";
}

int LoadString(int id, char* out, int size) {
    if (!out || size <= 0) return 0;
    const char* text = LoadString(id);
    int n = int(std::strlen(text));
    // One byte is kept for the terminator: with size 5, "Sending file to host" (20 bytes) becomes
    // "Send" and 4 is returned.
    if (n > size - 1) n = size - 1;
    std::memcpy(out, text, size_t(n));
    out[n] = '\0';
    return n;
}
