// Socket events through the platform's socket notification; lookups on
// detached worker threads.
#include "app/net/socket_layer.h"

#include "platform/socket_notify.h"
#include "platform/window.h"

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

// Shared by the map and the worker, so the flag outlives whichever of them lets go first.
struct Lookup {
    std::atomic<bool> cancelled{false};
};

// Guards the map and nextLookup, and also covers a worker's whole report, so that a cancel falls
// either before it or after it.
std::mutex lookupLock;
std::map<int, std::shared_ptr<Lookup>>& lookups() {
    static std::map<int, std::shared_ptr<Lookup>> l;
    return l;
}
// Starts at 1 because a handle of 0 means that no lookup was started.
int nextLookup = 1;

// Turns getaddrinfo and getnameinfo failures into the 11001 to 11004 range; a code without a case
// counts as host not found.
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
    return SocketNotifySelect(socket, window, message, events);
}

void SocketReadDone(int socket) {
    SocketNotifyReadDone(socket);
}

int SocketLookupNow(const char* name, HostEntry* out) {
    std::memset(out, 0, sizeof *out);
    addrinfo hints{};
    hints.ai_family = AF_INET;
    // One socket type keeps getaddrinfo from listing the same address once per type.
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_CANONNAME;
    addrinfo* result = nullptr;
    int rc = ::getaddrinfo(name, nullptr, &hints, &result);
    if (rc != 0) return lookupError(rc);
    // Addresses past the sixteenth are dropped, which keeps addressCount within the array.
    for (addrinfo* a = result; a && out->addressCount < 16; a = a->ai_next) {
        auto* sin = reinterpret_cast<sockaddr_in*>(a->ai_addr);
        out->addresses[out->addressCount++] = sin->sin_addr.s_addr;
    }
    // Only the first result carries the canonical name; without one the name asked for is used.
    const char* canonical = result->ai_canonname ? result->ai_canonname : name;
    std::snprintf(out->officialName, sizeof out->officialName, "%s", canonical);
    ::freeaddrinfo(result);
    return out->addressCount > 0 ? 0 : 11004;
}

// NI_NAMEREQD makes an address without a name fail instead of coming back as dotted text. The
// address is in network byte order.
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

// The buffer must stay valid until the message arrives or the lookup is cancelled, since the
// worker writes straight into it.
int SocketLookupStart(HWND window, UINT message, const char* name, void* buffer, int size) {
    if (!buffer || size < int(sizeof(HostEntry))) return 0;
    auto lookup = std::make_shared<Lookup>();
    int handle;
    {
        // Registered before the thread starts, so the worker's erase always finds the entry
        // already there.
        std::lock_guard<std::mutex> g(lookupLock);
        handle = nextLookup++;
        lookups()[handle] = lookup;
    }
    // The worker may outlive the caller's string, so it gets its own copy.
    std::string host = name ? name : "";
    std::thread([=] {
        HostEntry entry;
        int error = SocketLookupNow(host.c_str(), &entry);
        std::lock_guard<std::mutex> g(lookupLock);
        // Tested under the lock that SocketLookupCancel takes: once a cancel has returned, the
        // buffer is not written and no message is posted.
        if (!lookup->cancelled) {
            if (error == 0) std::memcpy(buffer, &entry, sizeof entry);
            PostMessage(window, message, WPARAM(handle), MAKELPARAM(sizeof entry, unsigned(error)));
        }
        lookups().erase(handle);
    }).detach();
    return handle;
}

// Only marks the lookup; the worker runs on and erases its own entry. An unknown or finished
// handle is ignored.
void SocketLookupCancel(int handle) {
    std::lock_guard<std::mutex> g(lookupLock);
    auto it = lookups().find(handle);
    if (it != lookups().end()) it->second->cancelled = true;
}

// The named cases are needed where errno and the library's numbers differ: EAGAIN is 11 on Linux
// but must become 10035. Others are offset, so EACCES, 13, gives 10013.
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
