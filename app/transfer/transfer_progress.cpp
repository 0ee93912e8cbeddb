// The library's progress and message functions: counters, rate and time
// left for the progress window, at most once a second.
#include "app/transfer/transfer.h"
#include "app/transfer/transfer_internal.h"

#include "app/net/net.h"
#include "app/session/session.h"
#include "app/session/session_control.h"
#include "platform/window.h"
#include "video/context.h"

#include <cstdio>
#include <cstring>

namespace {

// Turns the library's callbacks into text for the progress window. TransferProgress keeps its
// figures in one static Tracking, starts it afresh when the file size changes, and sends the view
// to the window on each call that is not aborted. TransferMessage lists the texts that pass the
// filter. Both depend on TransferContext, and show nothing while it is null.
const char* const kProtocolNames[] = {"XMODEM", "XMODEM, 1K", "YMODEM", "XMODEM,G,1K",  "YMODEM G",
                                      "Kermit", "ASCII",      "ZMODEM", "CompuServe B+"};

struct Tracking {
    // -1 makes even an empty first file, size 0, count as a new one.
    long fileSize = -1;
    int errors = 0;
    long block = -1;
    long startMs = 0;
    long shownSeconds = 0; // whole seconds since the start at the last display
    ProgressView view;
};

Tracking& tracking() {
    static Tracking t;
    return t;
}

ProgressClock& clock() {
    static ProgressClock c = ElapsedTime;
    return c;
}

std::string format(const char* f, long v) {
    char text[32];
    std::snprintf(text, sizeof text, f, v);
    return text;
}

// 3725 seconds gives 01:02:05. A time left that has run below zero shows as 00:00:00.
std::string hms(long seconds) {
    if (seconds < 0) seconds = 0;
    char text[32];
    std::snprintf(text, sizeof text, "%.2ld:%.2ld:%.2ld", seconds / 3600, seconds / 60 % 60,
                  seconds % 60);
    return text;
}

void startFile(Tracking& t, const XferState* st) {
    t = Tracking{};
    t.fileSize = st->fileSize;
    t.startMs = clock()();
    int p = st->protocol;
    // A protocol number outside 0 to 8 gives an empty name instead of a read past the table.
    t.view.protocol = p >= 0 && p < int(std::size(kProtocolNames)) ? kProtocolNames[p] : "";
}

void showCounters(TerminalContext* ctx, Tracking& t, const XferState* st, long seconds) {
    ProgressView& v = t.view;
    // Needs seconds of at least 1; the caller's test against shownSeconds, which starts at 0,
    // ensures it.
    long rate = st->bytes / seconds;
    v.elapsed = hms(seconds);
    v.cps = format("%ld cps", rate);
    v.block = format("%ld", st->block);
    v.bytes = format("%ld", st->bytes);
    v.file = std::string(st->fileName, strnlen(st->fileName, sizeof st->fileName));
    if (st->blockSize > 0) {
        v.blockSize = format("%ld", st->blockSize);
        v.barGrey = false;
        bool full = st->fileSize <= 0 || st->bytes >= st->fileSize;
        // 500 of 2000 bytes gives 25. An unknown size, 0 or less, shows a full bar.
        v.barPercent = full ? 100 : int(st->bytes * 100 / st->fileSize);
    }
    // The rate is 0 when fewer bytes than seconds have passed, and must not divide. For 10000
    // bytes at 500 cps after 4 seconds, 20 - 4 leaves 16.
    if (st->fileSize > 0 && rate != 0) {
        v.size = format("%ld", st->fileSize);
        v.timeLeft = hms(st->fileSize / rate - seconds);
    }
    if (MainWindowMinimised(ctx)) {
        char title[kHostNameSize + 80];
        std::snprintf(title, sizeof title, "%s\n%s @ %s", ctx->session->hostName, v.bytes.c_str(),
                      v.cps.c_str());
        SetWindowText(ctx->session->hwndMain, title);
    }
}

} // namespace

void SetProgressClock(ProgressClock c) {
    clock() = c ? c : ElapsedTime;
}

void ResetProgressTracking() {
    tracking() = Tracking{};
}

void TransferProgress(XferState* st) {
    TerminalContext* ctx = TransferContext();
    if (!ctx || !st) return;
    if (ctx->session->transferAbort) {
        NetGlobal().sendAbort = 1;
        SetStatusText("Aborting...");
        // The result field carries the abort back to the library.
        st->result = XFER_ABORTED;
        return;
    }
    Tracking& t = tracking();
    if (st->fileSize != t.fileSize) startFile(t, st);
    if (st->errors > t.errors) {
        t.errors = st->errors;
        t.view.errors = format("%ld", st->errors);
    }
    long seconds = (clock()() - t.startMs) / 1000;
    if (st->block != t.block && seconds > t.shownSeconds && st->bytes > 0) {
        t.block = st->block;
        t.shownSeconds = seconds;
        showCounters(ctx, t, st, seconds);
    }
    ShowProgressView(ctx, t.view);
    st->result = 0;
}

void TransferMessage(const char* text) {
    // Messages run even for texts that are filtered out, so the windows keep responding.
    PumpMessages();
    TerminalContext* ctx = TransferContext();
    if (!ctx || TransferMessageFiltered(text)) return;
    AddProgressMessage(ctx, text);
}
