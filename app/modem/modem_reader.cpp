// The reader thread: it only waits on the port and wakes the window with a
// synchronous WM_COMMNOTIFY; the window thread does every read.
#include "app/modem/modem_line.h"

#include "app/session/session.h"
#include "app/session/strings.h"
#include "libs/zel500/serial_port.h"
#include "platform/msgbox.h"
#include "platform/window.h"
#include "video/context.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

enum : LPARAM { CHARACTERS_CAME = 1, LINE_DROPPED = 32 };
// While the window leaves the bytes waiting (a script or the dialler reads
// them itself), the thread looks again this often instead of spinning.
constexpr int kRecheckMs = 20;

int readFlag(const int& flag) {
    return std::atomic_ref<const int>(flag).load(std::memory_order_relaxed);
}

void readerLoop(HWND window, TerminalContext* ctx, int fd, int wake) {
    ModemLine& line = TheModemLine();
    while (readFlag(ctx->connected)) {
        pollfd fds[2] = {{fd, POLLIN, 0}, {wake, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) continue;
        if (fds[1].revents) break;
        bool gone = fds[0].revents & (POLLHUP | POLLERR | POLLNVAL);
        if (!readFlag(ctx->session->transferBusy))
            SendMessage(window, WM_COMMNOTIFY, 0, CHARACTERS_CAME);
        if (gone) {
            // The device went away (unplugged, the far end closed): the
            // line is dropped whatever the host entry.
            PostMessage(window, WM_COMMNOTIFY, 0, LINE_DROPPED);
            break;
        }
        // Bytes the window leaves for a script, the dialler or a transfer
        // stay waiting: look again a little later instead of spinning.
        bool held = readFlag(ctx->portReadSuspended) || readFlag(ctx->session->transferBusy);
        int left = 0;
        if (!held || ::ioctl(fd, FIONREAD, &left) != 0 || left == 0) continue;
        pollfd pause = {wake, POLLIN, 0};
        if (::poll(&pause, 1, kRecheckMs) > 0) break;
    }
    line.readerThreadId.store(0);
}

} // namespace

ModemLine& TheModemLine() {
    static ModemLine line;
    return line;
}

bool ModemStartReader(HWND window, TerminalContext* ctx) {
    ModemLine& line = TheModemLine();
    ModemStopReader();
    if (::pipe2(line.wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        line.wakePipe[0] = line.wakePipe[1] = -1;
        MessageBox(window, "Failed to create event for thread!", kAppCaption,
                   MB_OK | MB_ICONWARNING);
        return false;
    }
    static int threads = 0;
    line.readerThreadId.store(++threads);
    line.readerThread = std::thread(readerLoop, window, ctx, line.commHandle, line.wakePipe[0]);
    return true;
}

void ModemStopReader() {
    ModemLine& line = TheModemLine();
    if (line.wakePipe[1] >= 0) {
        char byte = 1;
        (void)!::write(line.wakePipe[1], &byte, 1);
    }
    // The thread may be inside a SendMessage to this window: serve it.
    while (line.readerThread.joinable() && line.readerThreadId.load() != 0) {
        if (!PumpMessages()) {
            // The program is quitting and serves no more messages: let the
            // thread go with the process.
            line.readerThread.detach();
            break;
        }
        ::usleep(1000);
    }
    if (line.readerThread.joinable()) line.readerThread.join();
    for (int& fd : line.wakePipe) {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
}
