// The Send and Receive commands and one transfer from start to end: the
// files, the progress window, the library call and what follows it.
#include "app/transfer/transfer.h"
#include "app/transfer/transfer_internal.h"

#include "app/modem/modem_line.h"
#include "app/session/choosers.h"
#include "app/session/commands.h"
#include "app/session/session.h"
#include "app/session/session_control.h"
#include "app/session/strings.h"
#include "platform/bounded.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "platform/window.h"
#include "video/context.h"

#include <string>

namespace {

// Carries out the transfer commands. TransferCommand sorts them: ASCII receive toggles the
// capture, Zmodem send only types a command to the host, other transfers over telnet wait in
// pendingTransfer for the channel, and the rest go straight to TransferRun. TransferRun gathers
// the files, then handles the ASCII kinds itself or puts the library call between runWithWindow
// and finish. transferBusy and TransferContext are set for the length of a run and cleared on both
// ways out.
constexpr int kClockAfterTransferMs = 60000;

// Takes a kind, not a command id: 905 becomes 5, an upload, and 917 becomes 17, a download.
bool isUpload(int kind) {
    return kind < 9;
}

bool onSocket(const TerminalContext* ctx) {
    return ctx->connectionType == CONNECTION_TCPIP;
}

// Null on a socket with no channel open; TransferRun then skips the library and finishes with
// result 0.
SerialPort* transferPort(const TerminalContext* ctx) {
    return onSocket(ctx) ? SocketChannel() : TheModemLine().port;
}

// The flag also keeps finish from showing the error box, and the emptied transferFile keeps an
// ASCII capture from opening.
void requestAbort(TerminalContext* ctx) {
    SessionRecord* s = ctx->session;
    s->transferAbort = 1;
    SetStatusText("Requesting an abort");
    ForgetUploadList(ctx);
    s->transferFile[0] = '\0';
}

// Asks for what the kind needs: a local name for a capture, the files of an
// upload (unless they were dropped). False when the user cancelled.
bool chooseFiles(TerminalContext* ctx, int kind) {
    SessionRecord* s = ctx->session;
    if (kind == 10 || kind == 11 || kind == KIND_ASCII_RECEIVE) {
        // Seeds the dialog with the download directory; the trailing separator leaves the name
        // part empty.
        CopyBounded(s->transferFile, sizeof s->transferFile,
                    WithTrailingSeparator(DownloadDirectory(ctx)).c_str());
        return ChooseSaveFile(ctx, IDS_SELECT_LOCAL_FILE, 1, s->transferFile,
                              sizeof s->transferFile) != 0;
    }
    // Files already in droppedFiles are used without asking. Zmodem and Kermit receive ask nothing
    // either, as the host supplies the names.
    if (isUpload(kind) && !s->droppedFiles) return ChooseUploadFiles(ctx);
    return true;
}

int callLibrary(TerminalContext* ctx, SerialPort* port, int kind, const char* files, int options) {
    // Every received name is checked, on the modem port as well.
    if (!isUpload(kind)) SetXferFileOpenFunctionPtr(NameReceivedFile);
    if (onSocket(ctx)) SetPortIdleFunctionPtr(TransferIdle);
    switch (kind) {
    case KIND_ZMODEM_RECEIVE:
        return ZmodemReceiveWithOptions(port, TransferMessage, TransferProgress,
                                        ZmodemReceiveCodesFor(options), 0);
    case KIND_KERMIT_RECEIVE:
        return KermitReceiveWithOptions(port, TransferMessage, TransferProgress,
                                        KermitModeFor(options), 0);
    case KIND_ZMODEM_SEND:
        return ZmodemSendWithOptions(port, files, TransferMessage, TransferProgress,
                                     ZmodemSendCodesFor(options), 0);
    case KIND_KERMIT_SEND:
        return KermitSendWithOptions(port, files, TransferMessage, TransferProgress,
                                     KermitModeFor(options), 0);
    // Kinds without a library call give 0, which finish treats as success.
    default:
        return 0;
    }
}

int runWithWindow(TerminalContext* ctx, SerialPort* port, int kind, int options) {
    SessionRecord* s = ctx->session;
    HWND main = s->hwndMain ? s->hwndMain : ctx->window;
    std::string title = GetWindowText(main);
    // A copy, so the pointer the library works with stays valid if droppedFiles changes while
    // messages run.
    std::string files = s->droppedFiles ? s->droppedFiles : s->transferFile;
    OpenProgressWindow(ctx, isUpload(kind));
    KillTimer(main, TIMER_CLOCK);
    // TransferProgress starts afresh only on a change of size, so without this a second file of
    // equal size would go on with the old counters and start time.
    ResetProgressTracking();
    int result = callLibrary(ctx, port, kind, files.c_str(), options);
    ForgetUploadList(ctx);
    SetTimer(main, TIMER_CLOCK, kClockAfterTransferMs);
    // The progress may have put the counters in the title.
    if (GetWindowText(main) != title) SetWindowText(main, title.c_str());
    return result;
}

// A negative result is a failure. The socket is given back before the message box, so that does
// not wait for the user's answer. Only a failure closes the progress window; after a success it
// stays until OK or the next transfer.
void finish(TerminalContext* ctx, int result) {
    SessionRecord* s = ctx->session;
    if (result < 0) {
        if (onSocket(ctx)) TransferEndOnSocket(ctx, -1);
        if (!s->transferAbort)
            MessageBox(s->hwndMain, LoadString(IDS_TRANSFER_ERROR), kAppCaption,
                       MB_OK | MB_ICONWARNING);
        CloseProgressWindow(ctx);
    } else if (onSocket(ctx)) {
        TransferEndOnSocket(ctx, 0);
    }
    ClearStatusText();
    if (s->wavFile[0]) PlayTransferSound(ctx);
}

} // namespace

TerminalContext*& TransferContext() {
    static TerminalContext* ctx = nullptr;
    return ctx;
}

void TransferCommand(HWND window, TerminalContext* ctx, int id) {
    SessionRecord* s = ctx->session;
    // Messages run during a transfer, so a second command can arrive in the middle of one; it is
    // dropped.
    if (s->transferBusy) return;
    bool needsLine = id == CMD_SEND_KERMIT || id == CMD_SEND_ASCII || id == CMD_RECEIVE_ASCII;
    if (!ctx->connected && needsLine) return;
    if (id == CMD_RECEIVE_ASCII) {
        ToggleAsciiReceive(ctx);
    } else if (id == CMD_SEND_ZMODEM) {
        // rz starts the Zmodem receiver on the host. No file is sent from this branch.
        if (ctx->connected) SendHostString(ctx, "rz\r");
    } else if (onSocket(ctx) && id != CMD_SEND_ASCII) {
        // Over telnet the line goes binary first; timer 5 starts the transfer.
        s->pendingTransfer = id;
        TransferStartOnSocket(window, ctx);
    } else {
        TransferRun(ctx, id);
    }
}

void TransferRun(TerminalContext* ctx, int id) {
    SessionRecord* s = ctx->session;
    int kind = id - 900;
    int options = s->transferOptions;
    TransferContext() = ctx;
    s->transferBusy = 1;
    s->transferAbort = 0; // an abort asked for earlier is over
    s->transferFile[0] = '\0';
    // Cancelling does not return here. The ASCII kinds find nothing to work on, while the others
    // still reach the library with transferAbort set, and the first TransferProgress call reports
    // XFER_ABORTED.
    if (!chooseFiles(ctx, kind)) requestAbort(ctx);
    if (kind == KIND_ASCII_SEND || kind == KIND_ASCII_RECEIVE) {
        // An ASCII send goes ahead with exactly one file; an empty list or several files send
        // nothing.
        std::vector<std::string> list = UploadList(ctx);
        if (kind == KIND_ASCII_SEND && list.size() == 1)
            AsciiSend(s->hwndMain, ctx, list[0].c_str(), options);
        if (kind == KIND_ASCII_RECEIVE && s->transferFile[0])
            AsciiReceiveOpen(s->hwndMain, ctx, s->transferFile);
        ForgetUploadList(ctx);
        s->transferBusy = 0;
        TransferContext() = nullptr;
        return;
    }
    int result = 0;
    if (SerialPort* port = transferPort(ctx))
        result = runWithWindow(ctx, port, kind, options);
    else
        ForgetUploadList(ctx);
    finish(ctx, result);
    s->transferBusy = 0;
    TransferContext() = nullptr; // the callbacks have no session outside a transfer
}

void ToggleAsciiReceive(TerminalContext* ctx) {
    SessionRecord* s = ctx->session;
    auto check = GetSessionHooks().checkMenuItem;
    if (s->asciiCapture) {
        // fclose writes out what is still buffered. The pointer is then cleared, so the next
        // command opens a new capture.
        std::fclose(s->asciiCapture);
        s->asciiCapture = nullptr;
        if (check) check(ctx, CMD_RECEIVE_ASCII, 0);
        return;
    }
    // Checked before the file dialog opens, and taken back below if no capture results.
    if (check) check(ctx, CMD_RECEIVE_ASCII, 1);
    TransferRun(ctx, CMD_RECEIVE_ASCII);
    // No file came of it: the item does not claim a capture.
    if (!s->asciiCapture && check) check(ctx, CMD_RECEIVE_ASCII, 0);
}
