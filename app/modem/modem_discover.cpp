// Working out a modem's setup string: a fixed series of Hayes commands,
// keeping those the modem accepts.
#include "app/modem/modem.h"

#include "app/modem/modem_line.h"
#include "app/session/session.h"
#include "app/session/session_control.h"
#include "app/session/strings.h"
#include "libs/zel500/hayes.h"
#include "platform/msgbox.h"
#include "video/context.h"

#include <cstdio>
#include <string>

namespace {

// Copied into the session record's hostName before connecting when no line is up yet.
constexpr const char* kModemTestHost = "Modem Test";
// An upper bound: the wake-up loop stops at the first attempt the modem accepts.
constexpr int kWakeUpTries = 10;

// One step of the series. command goes out alone with its own AT and carriage return; token is the
// same setting with a leading space and no AT, ready to be appended to the candidate.
struct Probe {
    const char* announcement;
    const char* command;
    const char* token;
    const char* refusal;
};
// In this order: each later command assumes the earlier ones.
constexpr Probe kProbes[] = {
    {"Testing fixed serial port rate\r\n", "AT&B1\r", " &B1",
     "Modem did not like fixed serial port rate\r\n"},
    {"Testing normal CD operations with &C1\r\n", "AT&C1\r", " &C1", "Modem did not like &C1\r\n"},
    {"Testing normal DTR operations with &D2\r\n", "AT&D2\r", " &D2", "Modem did not like &D2\r\n"},
    {"Testing Hardware Flow Control (Tramsmit) with &H1\r\n", "AT&H1\r", " &H1",
     "Modem did not like &H1\r\n"},
    {"Testing Hardware Flow Control (Receive) with &R2\r\n", "AT&R2\r", " &R2",
     "Modem did not like &R2\r\n"},
    {"Testing Variable Modem/Phone Data Rate with &N0\r\n", "AT&N0\r", " &N0",
     "Modem did not like &N0\r\n"},
    {"Testing Touchtone Speed with S11=50\r\n", "AT S11=50\r", " S11=50",
     "Modem did not like S11=50\r\n"},
    {"Testing time the modem will wait for carrier with S7=60\r\n", "AT S7=60\r", " S7=60",
     "Modem did not like S7=60\r\n"},
};

// Only a result of 0 counts as acceptance. The port is taken from TheModemLine() at each call, so
// it must be open; ModemDiscover checks that first.
bool accepted(const char* command) {
    return HMSendString(TheModemLine().port, command) == 0;
}

// Writes modemSetup only after the modem has taken the whole string, so every earlier return
// leaves the old setup string in place.
bool discover(TerminalContext* ctx) {
    SerialPort* port = TheModemLine().port;
    if (HMReset(port) < 0) {
        MessageBox(ctx->window, LoadString(IDS_MODEM_TEST_TAPI), kAppCaption, MB_OK | MB_ICONERROR);
        return false;
    }
    HMWaitForOK(port, 2000, 0);
    ShowLocalMessage("Figuring out the modem initializing string\r\n");
    std::string candidate = "AT E1 Q V1";
    bool awake = false;
    for (int i = 0; i < kWakeUpTries && !awake; ++i)
        awake = accepted(candidate.c_str());
    if (!awake) {
        ShowLocalMessage("Modem would not respond to wakeup\r\n");
        return false;
    }
    // A refusal only leaves its token out and the series goes on. If just &R2 is refused, the
    // candidate ends up as "AT E1 Q V1 &B1 &C1 &D2 &H1 &N0 S11=50 S7=60 &K1".
    for (const Probe& p : kProbes) {
        ShowLocalMessage("%s", p.announcement);
        if (accepted(p.command))
            candidate += p.token;
        else
            ShowLocalMessage("%s", p.refusal);
    }
    // This one is not probed alone, so a modem that rejects it fails the test of the whole string
    // below.
    candidate += " &K1";
    ShowLocalMessage("Testing the new Modem Initialize String\r\n");
    ShowLocalMessage("-->%s\r\n", candidate.c_str());
    // The carriage return goes on a temporary copy, which keeps it out of the stored setup string.
    if (!accepted((candidate + "\r").c_str())) {
        ShowLocalMessage("\r\nModem did not like the new Initialize String\r\n");
        return false;
    }
    ShowLocalMessage("\r\nThe Modem Initialize String has been determined!\r\n");
    ShowLocalMessage("Test by entering ati4, then return\r\n");
    ShowLocalMessage("If all is OK, hangup and have fun\r\n");
    SessionRecord* s = ctx->session;
    std::snprintf(s->modemSetup, sizeof s->modemSetup, "%s", candidate.c_str());
    return true;
}

} // namespace

void ModemDiscoverStart(HWND window, TerminalContext* ctx) {
    SessionRecord* s = ctx->session;
    s->modemTestMode = 1;
    if (!ctx->connected) {
        std::snprintf(s->hostName, sizeof s->hostName, "%s", kModemTestHost);
        // Both checks must pass: a result of 1 without ctx->connected also clears the test flag
        // and gives up.
        if (ConnectCurrentHost(window, ctx) != 1 || !ctx->connected) {
            s->modemTestMode = 0;
            return;
        }
    }
    ModemDiscover(ctx);
}

bool ModemDiscover(TerminalContext* ctx) {
    ctx->session->modemTestMode = 0;
    if (!ctx->connected || !TheModemLine().port) return false;
    // The answers are read here; the window shows only the progress.
    int saved = ctx->portReadSuspended;
    // The earlier value is put back afterwards instead of 0, so a hold that was already in force
    // outlasts the probing.
    ctx->portReadSuspended = 1;
    bool found = discover(ctx);
    ctx->portReadSuspended = saved;
    return found;
}
