// Stand-ins listed in pending.h. Each notes its call (for tests) and does
// nothing else.
#include "app/standins/standins.h"

#include "platform/types.h"

#include <algorithm>

namespace {

// names stores bare pointers, so a noted name must outlive the ring; the callers here pass string
// literals.
struct CallRing {
    bool on = false;
    const char* names[kPendingCallsKept] = {};
    // Grows without wrapping; the slot is next modulo kPendingCallsKept.
    std::size_t next = 0; // calls noted since the last clear
};

CallRing& ring() {
    static CallRing r;
    return r;
}

int note(const char* name, int result = 0) {
    CallRing& r = ring();
    if (r.on) r.names[r.next++ % kPendingCallsKept] = name;
    return result;
}

} // namespace

void NoteStandinCall(const char* name) {
    note(name);
}

void RecordPendingCalls(bool on) {
    ring().on = on;
}

// Resetting the count is enough: old names stay in their slots but are not read until overwritten.
void ClearPendingCalls() {
    ring().next = 0;
}

std::vector<std::string> PendingCalls() {
    const CallRing& r = ring();
    // After 70 calls, kept is 64 and i runs from 6 to 69, reading slots 6 to 63 and then 0 to 5,
    // which is oldest first.
    std::size_t kept = std::min<std::size_t>(r.next, kPendingCallsKept);
    std::vector<std::string> calls;
    for (std::size_t i = r.next - kept; i < r.next; ++i)
        calls.emplace_back(r.names[i % kPendingCallsKept]);
    return calls;
}

bool PendingCalled(const char* name) {
    const auto c = PendingCalls();
    return std::find(c.begin(), c.end(), name) != c.end();
}

int ScriptEvent(TerminalContext*, WPARAM, LPARAM) {
    return note("ScriptEvent");
}

int InitTapi(TerminalContext*) {
    return note("InitTapi");
}
int ShutdownTapi(TerminalContext*) {
    return note("ShutdownTapi");
}
int EndDde(TerminalContext*) {
    return note("EndDde");
}
