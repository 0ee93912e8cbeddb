// The main window's timers 1 to 7.
#include "app/modem/modem.h"
#include "app/net/net.h"
#include "app/net/telnet_session.h"
#include "app/session/session_control.h"
#include "app/shell/frame.h"
#include "app/shell/mainwnd_internal.h"
#include "app/transfer/transfer.h"
#include "platform/process.h"
#include "platform/window.h"
#include "video/font.h"
#include "video/logo.h"
#include "video/render.h"
#include "video/scrollback_view.h"
#include "video/selection.h"
#include "video/session_view.h"
#include "video/zelvideo.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace {

// A tick lands this long after the minute turns, never just before it.
constexpr int kClockMarginMs = 50;

// Field 5: time connected ("hh:mm") with TIME on, else the time of day.
void clockTick(HWND hwnd, TerminalContext* ctx) {
    SessionRecord* s = ctx->session;
    s->starting = 0;
    long long nowMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
    std::time_t now = std::time_t(nowMs / 1000);
    char text[16];
    if (s->elapsedClock) {
        // connectTime is in seconds; if the system clock is set back behind it, the negative span
        // shows as 00:00.
        long long secs = (long long)now - s->connectTime;
        if (secs < 0) secs = 0;
        // 3725 seconds show as 01:02. Past 99 hours the hour stays at 99 while the minutes keep
        // running.
        long long hours = secs / 3600;
        if (hours > 99) hours = 99;
        std::snprintf(text, sizeof text, "%.2d:%.2d", int(hours), int(secs / 60 % 60));
    } else {
        std::tm local{};
        localtime_r(&now, &local);
        std::snprintf(text, sizeof text, "%.2d:%.2d", local.tm_hour, local.tm_min);
    }
    SetStatusField(5, text);
    // Each tick arms the next with a freshly computed wait, so late ticks do not add up to drift.
    SetTimer(hwnd, TIMER_CLOCK, UINT(ClockWaitMs(nowMs, s->connectTime, s->elapsedClock != 0)));
}

// Polls the started program: while it runs, the timer stays on and nothing else happens. Once it
// has ended, or when no process is recorded, polling stops, the main window is restored and the
// transport's resume hook runs if it has one.
void childWaitTick(HWND hwnd, TerminalContext* ctx) {
    const ProcessRecord& child = ctx->session->childProcess;
    if (child.process && ProcessRunning(int(child.process))) return;
    KillTimer(hwnd, TIMER_WAIT_PROGRAM);
    ShowMainFrame(hwnd, SW_RESTORE);
    const Transport& line = TransportOf(ctx);
    if (line.resume) line.resume(ctx);
}

} // namespace

int ClockWaitMs(long long nowMs, long long connectTime, bool elapsed) {
    long long since = elapsed ? nowMs - connectTime * 1000 : nowMs;
    // The second modulo turns a negative remainder positive. With nowMs 125000 and connectTime
    // 100, 25000 ms of the minute are gone and the wait is 35050; with connectTime 200 the
    // remainder -15000 becomes 45000 and the wait 15050.
    long long intoMinute = ((since % 60000) + 60000) % 60000;
    return int(60000 - intoMinute) + kClockMarginMs;
}

// One-shot timers are killed before their action runs, so a timer the action sets again under the
// same id is kept.
void HandleTimer(HWND hwnd, TerminalContext* ctx, UINT id) {
    switch (id) {
    case TIMER_FTP_REFOCUS:
        KillTimer(hwnd, id);
        RaiseMainFrame(hwnd);
        SetFocus(hwnd);
        break;
    case TIMER_CLOSE_AFTER_DISCONNECT:
        KillTimer(hwnd, id);
        // Posted, so the close is handled after this tick has returned.
        PostMessage(hwnd, WM_CLOSE, 0, 0);
        break;
    case TIMER_WAIT_PROGRAM:
        childWaitTick(hwnd, ctx);
        break;
    case TIMER_BLINK:
        DoBlinking(ctx);
        break;
    case TIMER_TRANSFER_START:
        KillTimer(hwnd, id);
        StartPendingTransfer(ctx);
        break;
    case TIMER_BINARY_WATCHDOG:
        KillTimer(hwnd, id);
        TelnetWatchdogTick(ctx);
        break;
    case TIMER_CLOCK:
        clockTick(hwnd, ctx);
        break;
    }
}

void StartWindowTimer(HWND hwnd, UINT id, int seconds) {
    if (seconds <= 0) {
        KillTimer(hwnd, id);
        return;
    }
    // The product is formed in 64 bits because 3,000,000 seconds, for example, overflow an int as
    // milliseconds; larger waits are capped at 0x7fffffff ms.
    long long ms = (long long)seconds * 1000;
    SetTimer(hwnd, id, ms > 0x7fffffff ? 0x7fffffffu : UINT(ms));
}
