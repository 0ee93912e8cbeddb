// EXPECT and ADDRESS: waiting for the host, a received byte at a time.
#include "app/script/script_internal.h"
#include "app/session/session_control.h"

#include <climits>
#include <cstring>

namespace {

constexpr int kAddressWaitSeconds = 30;
constexpr int kAddressLineMax = 80;
constexpr int kAddressRunMax = 15;

unsigned char lower(unsigned char c) {
    return c >= 'A' && c <= 'Z' ? (unsigned char)(c - 'A' + 'a') : c;
}

long long deadlineAfter(int seconds) {
    long long now = GetScriptServices().clockSeconds();
    return seconds <= 0 ? now : now + seconds;
}

// The next byte of the host before the deadline; -1 at the deadline, when
// the run is stopped or when the connection has been taken away.
int nextByte(ScriptRun& run, long long deadline) {
    const ScriptServices& io = GetScriptServices();
    for (;;) {
        if (io.clockSeconds() >= deadline || run.st->stop) return -1;
        int c = io.readByte(run.ctx);
        if (c >= 0) return c;
        io.waitTick(run.ctx);
        if (!ScriptStillOwned(run)) return -1;
    }
}

// On a modem line the script shows what it reads (telnet shows it itself).
void echoByte(ScriptRun& run, unsigned char c) {
    if (ScriptOnModem(run) && run.st->echo) ShowReceivedData(run.window, &c, 1);
}

} // namespace

bool ExpectStep(ExpectText* e, unsigned char byte) {
    if (!e->text || !e->text[0]) return false;
    if (lower(byte) == (unsigned char)e->text[e->pos]) {
        if (e->text[++e->pos] == 0) return true;
        return false;
    }
    e->pos = 0; // start over with the next byte; this one is not compared again
    return false;
}

void ScriptCmdExpect(ScriptRun& run) {
    ScriptState* st = run.st;
    ScriptArg seconds, text1, text2;
    if (!ReadScriptArg(run, &seconds, 0)) return;
    int timeout = ScriptNumber(seconds.text, 30);
    if (!ReadScriptArg(run, &text1, 1)) return;
    if (!text1.text[0]) {
        ScriptError(run, "No argument to EXPECT command");
        return;
    }
    if (!ReadScriptArg(run, &text2, 1)) return;
    ScriptLower(text1.text);
    ScriptLower(text2.text);
    st->timeout = timeout;
    if (std::strcmp(text1.text, "connect") == 0) {
        st->expectMatched = 1;
        return;
    }
    ExpectText a{text1.text, 0}, b{text2.text, 0};
    long long deadline = deadlineAfter(timeout);
    for (;;) {
        int c = nextByte(run, deadline);
        if (c < 0) break;
        echoByte(run, (unsigned char)c);
        bool first = ExpectStep(&a, (unsigned char)c);
        bool second = ExpectStep(&b, (unsigned char)c);
        if (first || second) {
            st->expectMatched = 1;
            return;
        }
    }
    st->expectMatched = 0;
}

void ScriptCmdAddress(ScriptRun& run) {
    ScriptState* st = run.st;
    st->timeout = kAddressWaitSeconds;
    long long deadline = deadlineAfter(kAddressWaitSeconds);
    char line[kAddressLineMax + 1];
    int n = 0;
    while (n < kAddressLineMax) {
        int c = nextByte(run, deadline);
        if (c < 0) return; // nothing changes at the deadline
        if (c >= 32 && c <= 127) echoByte(run, (unsigned char)c);
        if (c == '\r') break;
        line[n++] = char(c);
    }
    line[n] = 0;
    ScriptFindAddress(line, st->ipAddress, sizeof st->ipAddress);
}

int ScriptFindAddress(const char* text, char* out, int size) {
    const char* p = text;
    while (*p && !(*p >= '0' && *p <= '9'))
        ++p;
    if (!*p) return 0;
    char run[kAddressRunMax + 1];
    int n = 0, dots = 0;
    while (n < kAddressRunMax && ((*p >= '0' && *p <= '9') || *p == '.')) {
        if (*p == '.') ++dots;
        run[n++] = *p++;
    }
    run[n] = 0;
    if (dots != 3 || size <= 0) return 0;
    std::snprintf(out, size_t(size), "%s", run);
    return 1;
}
