// Commands on the connection itself: sending, dialling, break, hang-up.
#include "app/modem/modem.h"
#include "app/net/net.h"
#include "app/script/script_internal.h"
#include "app/session/session.h"
#include "app/session/session_control.h"
#include "app/settings/setting_values.h"
#include "video/context.h"

#include <cstring>

namespace {

constexpr int kDefaultBreakMs = 5;

// Raises or drops DTR where the line has one.
void setDtr(const ScriptRun& run, int on) {
    const Transport& line = TransportOf(run.ctx);
    if (line.setDtr) line.setDtr(run.ctx, on);
}

bool portOpen(const ScriptRun& run) {
    return ScriptOnModem(run) && run.ctx->portHandle != 0;
}

// Dials on the modem as DIAL does; a result of 0 stops the run.
void modemDial(ScriptRun& run, const char* number) {
    ScriptState* st = run.st;
    SetStatusText("Dialing");
    if (number != st->dialString) CopyBounded(st->dialString, sizeof st->dialString, number);
    st->dialResult = ModemDial(run.ctx, st->dialString);
    if (st->dialResult == 0) st->stop++;
}

} // namespace

void ScriptCmdAbort(ScriptRun& run) {
    run.st->stop++;
    setDtr(run, 0);
    CloseConnection(run.window, run.ctx);
}

void ScriptCmdBreak(ScriptRun& run) {
    ScriptArg ms;
    if (!ReadScriptArg(run, &ms, 1)) return;
    if (!ScriptOnModem(run)) return;
    int length = ScriptNumber(ms.text, kDefaultBreakMs);
    ModemSendBreak(length < 0 ? 0 : length);
}

void ScriptCmdDial(ScriptRun& run) {
    ScriptArg number;
    if (!ReadScriptArg(run, &number, 0)) return;
    TerminalContext* ctx = run.ctx;
    if (ScriptOnModem(run)) {
        modemDial(run, number.text);
        return;
    }
    SessionRecord* s = ctx->session;
    CopyBounded(s->hostName, sizeof s->hostName, number.text);
    if (GetScriptServices().connectHost(run.window, ctx) != 1) {
        run.st->stop++;
        return;
    }
    // The connect sequence hands the line to the window; this run keeps it.
    if (ctx->connected) {
        ctx->portReadSuspended = 1;
        NetSelectEvents(ctx, 0);
    }
}

void ScriptCmdRedial(ScriptRun& run) {
    if (!portOpen(run)) return;
    setDtr(run, 1);
    modemDial(run, run.st->dialString);
}

void ScriptCmdHangup(ScriptRun& run) {
    if (portOpen(run)) setDtr(run, 0);
}

void ScriptCmdOutput(ScriptRun& run) {
    ScriptArg data;
    if (!ReadScriptArg(run, &data, 1)) return;
    if (data.length == 0) {
        ScriptAsk(run, "Enter Data", "", data.text, sizeof data.text);
        data.length = int(std::strlen(data.text));
    }
    if (data.length > 0)
        SendHostData(run.ctx, reinterpret_cast<const unsigned char*>(data.text), data.length);
    // What went out may be a password: not left lying about.
    ScriptWipe(data.text, sizeof data.text);
}
