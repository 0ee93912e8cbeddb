/*
 * Translates between host names and IPv4 addresses and reports the address this machine uses.
 * ResolveLookup handles a name the user gives, while the other two functions start from the
 * session's socket, whose local end shows which interface the connection uses. Only
 * LocalHostIdentity falls back to the host name when there is no usable socket; PasteLocalAddress
 * reports an error instead.
 */
#include "app/tools/resolve.h"

#include "app/net/net.h"
#include "app/net/socket_layer.h"
#include "app/session/session.h"
#include "app/session/session_control.h"
#include "platform/bounded.h"
#include "video/context.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace {

// "%d.%d.%d.%d" from the address's bytes in network order.
void dotted(const in_addr& a, char* out, int size) {
    // In network order the first byte in memory is the first number, so no byte swap is needed: 7F
    // 00 00 01 prints as 127.0.0.1.
    const auto* b = reinterpret_cast<const unsigned char*>(&a.s_addr);
    std::snprintf(out, size_t(size), "%d.%d.%d.%d", b[0], b[1], b[2], b[3]);
}

} // namespace

bool ResolveLookup(TerminalContext* ctx, const char* name, char* address, char* outName,
                   int outNameSize) {
    char lookup[kResolveTextSize];
    // address is both input and output, so its text is copied before the lookup; it is overwritten
    // only on success.
    CopyBounded(lookup, sizeof lookup, NetIsDottedAddress(name) ? name : address);
    sockaddr_in result{};
    if (!NetResolve(ctx, &result, name, lookup, outName, outNameSize, true)) return false;
    dotted(result.sin_addr, address, kResolveTextSize);
    return true;
}

void LocalHostIdentity(TerminalContext* ctx, std::string* outName, std::string* outAddress) {
    sockaddr_in local{};
    socklen_t length = sizeof local;
    int sock = ctx->session->netSocket;
    char text[kResolveTextSize];
    if (sock >= 0 && ::getsockname(sock, reinterpret_cast<sockaddr*>(&local), &length) == 0 &&
        local.sin_family == AF_INET) {
        dotted(local.sin_addr, text, sizeof text);
        *outAddress = text;
        // text can be reused for the name because the address has already been copied out.
        if (SocketReverseLookup(local.sin_addr.s_addr, text, sizeof text) == 0 && text[0])
            *outName = text;
        // Returns even when no name was found, so the interface's address is never paired with a
        // name from the fallback below.
        return;
    }
    char host[kResolveTextSize] = {};
    // The zero fill and the size less one keep the name terminated even if gethostname cuts it
    // short.
    if (::gethostname(host, sizeof host - 1) != 0) return;
    *outName = host;
    HostEntry entry;
    // The host name is already stored, so a failed lookup loses only the address.
    if (SocketLookupNow(host, &entry) != 0 || entry.addressCount < 1) return;
    in_addr first{};
    first.s_addr = entry.addresses[0];
    dotted(first, text, sizeof text);
    *outAddress = text;
}

void PasteLocalAddress(TerminalContext* ctx, int form) {
    sockaddr_in local{};
    socklen_t length = sizeof local;
    int sock = ctx->session->netSocket;
    if (sock < 0 || ::getsockname(sock, reinterpret_cast<sockaddr*>(&local), &length) != 0 ||
        local.sin_family != AF_INET) {
        // Without a socket no call has set errno, so EBADF stands in for it.
        SetStatusText("Error (%d) getting local socket name",
                      SocketErrorCode(sock < 0 ? EBADF : errno));
        return;
    }
    char address[32];
    dotted(local.sin_addr, address, sizeof address);
    char text[48];
    std::snprintf(text, sizeof text, form == 0 ? "ftp %s\n" : "%s", address);
    for (const char* p = text; *p; ++p)
        SendHostByte(ctx, static_cast<unsigned char>(*p));
}
