#include "platform/socket_notify.h"

#include "platform/window.h"

#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <map>
#include <memory>
#include <sys/socket.h>

namespace {

// How often a socket with unread data is checked for a close while only
// close events are wanted.
constexpr int kClosePollMs = 100;

struct Watch {
    std::unique_ptr<QSocketNotifier> notifier;
    HWND window = nullptr;
    UINT message = 0;
    int events = 0;
    bool closePosted = false;
};

std::map<int, Watch>& watches() {
    static std::map<int, Watch> w;
    return w;
}

void arm(int socket, bool on) {
    auto it = watches().find(socket);
    if (it != watches().end() && it->second.notifier) it->second.notifier->setEnabled(on);
}

void onReadable(int socket) {
    auto it = watches().find(socket);
    if (it == watches().end()) return;
    Watch& w = it->second;
    w.notifier->setEnabled(false);
    char probe;
    ssize_t n = ::recv(socket, &probe, 1, MSG_PEEK | MSG_DONTWAIT);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
        w.notifier->setEnabled(true);
        return;
    }
    if (n <= 0) {
        // End of stream or a reset: the connection is gone.
        if ((w.events & FD_CLOSE) && !w.closePosted) {
            w.closePosted = true;
            PostMessage(w.window, w.message, WPARAM(socket), FD_CLOSE);
        }
        return;
    }
    if (w.events & FD_READ) {
        PostMessage(w.window, w.message, WPARAM(socket), FD_READ);
        return; // re-armed by the next read
    }
    // Only close events wanted and data waits for its reader: look again later.
    QTimer::singleShot(kClosePollMs, [socket] { arm(socket, true); });
}

} // namespace

int SocketNotifySelect(int socket, HWND window, UINT message, int events) {
    if (socket < 0) return -1;
    if (events == 0) {
        watches().erase(socket);
        return 0;
    }
    Watch& w = watches()[socket];
    w.window = window;
    w.message = message;
    w.events = events;
    w.closePosted = false;
    if (!w.notifier) {
        w.notifier = std::make_unique<QSocketNotifier>(socket, QSocketNotifier::Read);
        QObject::connect(w.notifier.get(), &QSocketNotifier::activated,
                         [socket] { onReadable(socket); });
    }
    w.notifier->setEnabled(true);
    return 0;
}

void SocketNotifyReadDone(int socket) {
    auto it = watches().find(socket);
    if (it != watches().end() && !it->second.closePosted) arm(socket, true);
}
