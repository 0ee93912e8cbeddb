// What the transfer files share: the session the library's callbacks work
// for, the channel on the socket and the progress window.
#pragma once
#include "libs/zel500/xfer.h"
#include "platform/types.h"

#include <string>

struct TerminalContext;

// The session of the transfer under way (the callbacks carry none).
TerminalContext*& TransferContext();
// The library's channel on the telnet socket, null when none is open.
SerialPort*& SocketChannel();
// The directory received files go to: downloadDir, or the home directory
// when it is empty.
std::string DownloadDirectory(const TerminalContext* ctx);

// The modeless progress window ("TRANSFER"): made shown, titled by
// direction; closed by command 662 or by CloseProgressWindow.
void OpenProgressWindow(TerminalContext* ctx, bool upload);
void CloseProgressWindow(TerminalContext* ctx);
// A line for the window's Messages list (made visible).
void AddProgressMessage(TerminalContext* ctx, const char* text);
// The main window is minimised (its title then shows the progress).
bool MainWindowMinimised(const TerminalContext* ctx);

// What the progress window shows, as the progress function leaves it.
struct ProgressView {
    std::string protocol, file, block, bytes, size, errors, elapsed, cps, timeLeft, blockSize;
    int barPercent = 0;  // of the bar's width in green
    bool barGrey = true; // nothing moved yet: all grey
};
// Shows view in the window (nothing when there is none).
void ShowProgressView(TerminalContext* ctx, const ProgressView& view);
// The progress function's bookkeeping between calls, for one transfer.
void ResetProgressTracking();
// The clock the rate is taken with (milliseconds; ElapsedTime unless a test
// sets another, null restores it).
using ProgressClock = long (*)();
void SetProgressClock(ProgressClock clock);
