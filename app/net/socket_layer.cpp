// Socket events through Qt socket notifiers; lookups on detached worker
// threads. This file is the only place in app/net that touches Qt.
#include "app/net/socket_layer.h"

#include "platform/window.h"

#include <QSocketNotifier>
#include <QTimer>

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <netdb.h>
#include <sys/socket.h>
#include <thread>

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

struct Lookup {
    std::atomic<bool> cancelled{false};
};

std::mutex lookupLock;
std::map<int, std::shared_ptr<Lookup>>& lookups() {
    static std::map<int, std::shared_ptr<Lookup>> l;
    return l;
}
int nextLookup = 1;

int lookupError(int gai) {
    switch (gai) {
    case EAI_AGAIN:
        return 11002;
    case EAI_FAIL:
        return 11003;
    case EAI_NODATA:
        return 11004;
    default:
        return 11001;
    }
}

} // namespace

int SocketSelect(int socket, HWND window, UINT message, int events) {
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

void SocketReadDone(int socket) {
    auto it = watches().find(socket);
    if (it != watches().end() && !it->second.closePosted) arm(socket, true);
}

int SocketLookupNow(const char* name, HostEntry* out) {
    std::memset(out, 0, sizeof *out);
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_CANONNAME;
    addrinfo* result = nullptr;
    int rc = ::getaddrinfo(name, nullptr, &hints, &result);
    if (rc != 0) return lookupError(rc);
    for (addrinfo* a = result; a && out->addressCount < 16; a = a->ai_next) {
        auto* sin = reinterpret_cast<sockaddr_in*>(a->ai_addr);
        out->addresses[out->addressCount++] = sin->sin_addr.s_addr;
    }
    const char* canonical = result->ai_canonname ? result->ai_canonname : name;
    std::snprintf(out->officialName, sizeof out->officialName, "%s", canonical);
    ::freeaddrinfo(result);
    return out->addressCount > 0 ? 0 : 11004;
}

int SocketReverseLookup(std::uint32_t address, char* name, int size) {
    sockaddr_in sin{};
    sin.sin_family = AF_INET;
    sin.sin_addr.s_addr = address;
    char host[NI_MAXHOST];
    int rc = ::getnameinfo(reinterpret_cast<sockaddr*>(&sin), sizeof sin, host, sizeof host,
                           nullptr, 0, NI_NAMEREQD);
    if (rc != 0) return lookupError(rc);
    std::snprintf(name, size_t(size), "%s", host);
    return 0;
}

int SocketLookupStart(HWND window, UINT message, const char* name, void* buffer, int size) {
    if (!buffer || size < int(sizeof(HostEntry))) return 0;
    auto lookup = std::make_shared<Lookup>();
    int handle;
    {
        std::lock_guard<std::mutex> g(lookupLock);
        handle = nextLookup++;
        lookups()[handle] = lookup;
    }
    std::string host = name ? name : "";
    std::thread([=] {
        HostEntry entry;
        int error = SocketLookupNow(host.c_str(), &entry);
        std::lock_guard<std::mutex> g(lookupLock);
        if (!lookup->cancelled) {
            if (error == 0) std::memcpy(buffer, &entry, sizeof entry);
            PostMessage(window, message, WPARAM(handle), MAKELPARAM(sizeof entry, unsigned(error)));
        }
        lookups().erase(handle);
    }).detach();
    return handle;
}

void SocketLookupCancel(int handle) {
    std::lock_guard<std::mutex> g(lookupLock);
    auto it = lookups().find(handle);
    if (it != lookups().end()) it->second->cancelled = true;
}

int SocketErrorCode(int err) {
    switch (err) {
    case EAGAIN:
        return 10035;
    case EINPROGRESS:
        return 10036;
    case EALREADY:
        return 10037;
    case ENOTSOCK:
        return 10038;
    case EOPNOTSUPP:
        return 10045;
    case EADDRINUSE:
        return 10048;
    case ENETUNREACH:
        return 10051;
    case ECONNABORTED:
        return 10053;
    case ECONNRESET:
        return 10054;
    case ENOTCONN:
        return 10057;
    case ETIMEDOUT:
        return 10060;
    case ECONNREFUSED:
        return 10061;
    case EHOSTUNREACH:
        return 10065;
    case EBADF:
        return 10009;
    case EINVAL:
        return 10022;
    default:
        return 10000 + err;
    }
}
