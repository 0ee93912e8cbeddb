// Connect, resolve, SOCKS 4 and the socket waits.
#include "app/net/net.h"

#include "app/net/encrypted_login.h"
#include "app/net/socket_layer.h"
#include "app/net/telnet_session.h"
#include "app/net/trace.h"
#include "app/session/session.h"
#include "app/session/session_control.h"
#include "platform/bounded.h"
#include "platform/msgbox.h"
#include "platform/window.h"
#include "video/context.h"
#include "video/wsleep.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Everything starts at zero except the socket, where 0 would be a valid descriptor, and the
// firewall wait.
NetGlobals globals = [] {
    NetGlobals g{};
    g.sessionSocket = -1;
    g.socksWaitSeconds = 30;
    return g;
}();

NetFilter sendFilter = nullptr;
NetFilter receiveFilter = nullptr;
TerminalContext* filterContext = nullptr;

constexpr int kTickMs = 1000;
constexpr int kSliceMs = 50;

// One dispatch step of a wait loop: false when the loop must stop.
bool dispatchStep() {
    // Messages are pumped first because a handler run by the pump may be what sets cancelRequest.
    return PumpMessages() && globals.cancelRequest == 0;
}

// Waits up to ms for the socket, keeping the window's messages moving.
// 1 ready, 0 time-out, -1 poll failed.
int waitSocket(int socket, short events, int ms) {
    // The time is counted in slices, so 1000 ms is 20 polls of 50 ms; time spent in message
    // handlers is not counted. A poll cut short by a signal counts as a full slice.
    for (int waited = 0;;) {
        pollfd p{socket, events, 0};
        int slice = ms - waited < kSliceMs ? ms - waited : kSliceMs;
        int rc = ::poll(&p, 1, slice < 0 ? 0 : slice);
        if (rc < 0 && errno != EINTR) return -1;
        // POLLNVAL means the descriptor is no longer open, as when a handler closed it during the
        // pump. Error and hang-up events count as ready, so the caller's next socket call reports
        // the reason.
        if (rc > 0) return (p.revents & POLLNVAL) ? -1 : 1;
        waited += slice;
        if (waited >= ms) return 0;
        // A cancel or quit looks like a time-out to the caller, which is why the callers check
        // dispatchStep or cancelRequest after a 0.
        if (!PumpMessages() || globals.cancelRequest) return 0;
    }
}

int systemError = 0;       // the errno behind lastError; 0 for lookups
int lookupFailure = 11001; // the last asynchronous lookup's error number

void recordError(int err) {
    globals.lastError = SocketErrorCode(err);
    systemError = err;
}

// Zeroing systemError keeps NetLastErrorText from pairing a lookup code with the errno of an
// earlier failure.
void recordLookupError(int code) {
    globals.lastError = code;
    systemError = 0;
}

void errorBox(const char* text) {
    MessageBox(SessionWindow(), text, "Kelvane", MB_OK | MB_ICONERROR);
}

void addressError(const char* lookup) {
    char text[600];
    std::snprintf(text, sizeof text, "Error (%d) getting address for %s", NetLastError(), lookup);
    errorBox(text);
}

// The flag works as an exclusion: a nonzero value sends the session straight to the host even when
// a firewall is set.
bool excludedFromFirewall(TerminalContext* ctx) {
    return ctx->firewall != 0;
}

// firewallSocks is both setting and state: 0 means no firewall, 1 in use or granted, 2 waiting for
// the answer, 3 refused. Every nonzero value therefore counts as using SOCKS here.
bool usesSocks(TerminalContext* ctx) {
    return ctx->session->firewallSocks != 0 && !excludedFromFirewall(ctx);
}

// The asynchronous lookup with its retries. Returns true with *address set.
bool lookupByName(TerminalContext* ctx, const char* lookup, in_addr* address, char* outName,
                  int outNameSize) {
    for (int tries = 0; tries < 6; ++tries) {
        if (globals.cancelRequest) {
            globals.cancelRequest = 0;
            return false;
        }
        // Cleared before the start, because NetOnLookupDone sets it from a message handled inside
        // the wait below.
        globals.lookupResult = 0;
        globals.lookupHandle = SocketLookupStart(ctx->window, WM_NET_LOOKUP_DONE, lookup,
                                                 globals.lookupBuffer, sizeof globals.lookupBuffer);
        // A lookup that could not start sends no message, so it is marked failed here; otherwise
        // the wait would not end by itself.
        if (globals.lookupHandle == 0) globals.lookupResult = 2;
        while (globals.lookupResult == 0) {
            if (globals.cancelRequest) {
                // An exit (2) waits for this lookup to report back, which
                // then closes the window; a quiet stop forgets it.
                if (globals.cancelRequest != 2) {
                    SocketLookupCancel(globals.lookupHandle);
                    globals.cancelRequest = 0;
                }
                return false;
            }
            // A quit or a closing window ends the wait; the answer is dropped.
            if (!PumpFor(kSliceMs)) {
                SocketLookupCancel(globals.lookupHandle);
                return false;
            }
        }
        if (globals.lookupResult == 1) {
            HostEntry entry;
            // Copied out and not cast, since a plain byte buffer promises no alignment for
            // HostEntry.
            std::memcpy(&entry, globals.lookupBuffer, sizeof entry);
            address->s_addr = entry.addresses[0];
            CopyBounded(outName, size_t(outNameSize > 0 ? outNameSize : 0), entry.officialName);
            return true;
        }
        // Uses the code NetOnLookupDone saved, so after the sixth failure the error box shows the
        // resolver's own number.
        recordLookupError(lookupFailure);
        PumpMessages();
        SetStatusText("Attempting to resolve %s (trys=%d)", lookup, tries);
    }
    addressError(lookup);
    return false;
}

// A SOCKS 4 connect request: version 4, command 1, port with the high byte first, address, then
// the user name and a zero. Port 8000 gives the bytes 31 and 64, and the user "bob" makes the
// length 12. The address is already in network order and is copied as it is.
void buildSocksRequest(const SessionRecord* s, int port, in_addr destination, unsigned char* out,
                       int* length) {
    out[0] = 4;
    out[1] = 1;
    out[2] = (unsigned char)((port >> 8) & 0xff);
    out[3] = (unsigned char)(port & 0xff);
    std::memcpy(out + 4, &destination.s_addr, 4);
    int n = int(strnlen(s->firewallUser, sizeof s->firewallUser - 1));
    std::memcpy(out + 8, s->firewallUser, size_t(n));
    out[8 + n] = 0;
    *length = n + 9;
}

// Waits for the firewall's answer, which NetOnReadable records.
int awaitSocksReply(TerminalContext* ctx) {
    // Each pass waits about a second while the message handlers read the socket. With 30 waits the
    // status line counts down from 29, and the thirtieth pass without an answer closes the
    // connection.
    SessionRecord* s = ctx->session;
    int waits = globals.socksWaitSeconds;
    for (int i = 1; s->firewallSocks == 2; ++i) {
        if (!WSleep(kTickMs, 0)) PumpFor(kTickMs);
        // The answer is handled inside the wait just done, so the state is looked at again before
        // time is counted against the firewall.
        if (s->firewallSocks != 2) break;
        if (i >= waits) {
            ClearStatusText();
            errorBox("SOCKS Error: No answer from server!");
            NetClose(ctx);
            return 0;
        }
        SetStatusText("Waiting %d seconds for firewall", waits - i);
        if (PumpInterrupted() || globals.cancelRequest) {
            NetClose(ctx);
            return 0;
        }
    }
    ClearStatusText();
    // takeSocksReply has already closed the socket and shown the error. Going back to 1 keeps the
    // firewall in use for the next connect.
    if (s->firewallSocks == 3) {
        s->firewallSocks = 1;
        return 0;
    }
    return 1;
}

void setBlocking(int socket, bool blocking) {
    int flags = ::fcntl(socket, F_GETFL, 0);
    if (flags < 0) return;
    ::fcntl(socket, F_SETFL, blocking ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK));
}

} // namespace

NetGlobals& NetGlobal() {
    return globals;
}

void NetSetFilters(TerminalContext* ctx, NetFilter send, NetFilter receive) {
    filterContext = ctx;
    sendFilter = send;
    receiveFilter = receive;
}

bool NetIsDottedAddress(const char* text) {
    in_addr a;
    if (!text || !text[0]) return false;
    int dots = 0;
    for (const char* p = text; *p; ++p) {
        if (*p == '.')
            ++dots;
        else if (*p < '0' || *p > '9')
            return false;
    }
    return dots == 3 && ::inet_pton(AF_INET, text, &a) == 1;
}

// Reading stops at the first character that is not a digit, so "1081x" gives 1081. The range test
// inside the loop also keeps a long run of digits from overflowing: "70000" falls back to 1080.
int NetFirewallPort(const char* text) {
    int port = 0;
    for (const char* p = text; p && *p >= '0' && *p <= '9'; ++p) {
        port = port * 10 + (*p - '0');
        if (port > 65535) return 1080;
    }
    return port == 0 ? 1080 : port;
}

bool NetLoadLibrary(TerminalContext* ctx) {
    SessionRecord* s = ctx->session;
    // False here means that the layer was already initialised, not that it failed; an open socket
    // is left untouched.
    if (s->socketLibrary) return false;
    s->netSocket = -1;
    // POSIX sockets are always there; the handle only marks "initialised".
    s->socketLibrary = &globals;
    return true;
}

void NetUnloadLibrary(TerminalContext* ctx) {
    SessionRecord* s = ctx->session;
    if (!s->socketLibrary) return;
    // The close has to come while the session is still marked initialised, and it also clears the
    // socket fields.
    NetClose(ctx);
    s->socketLibrary = nullptr;
}

int NetConnect(HWND window, TerminalContext* ctx, const char* name, const char* address, int port) {
    (void)window;
    SessionRecord* s = ctx->session;
    // A cancel left from an earlier attempt would end the first wait of this one at once.
    globals.cancelRequest = 0;
    // Code 0 empties both error fields, so NetLastErrorText gives "" until something fails in this
    // attempt.
    recordLookupError(0);
    if (!s->socketLibrary) return -1;
    if (!TelnetPrepareTerminalType(ctx)) return -1;
    TelnetSetWindowSize(ctx, ctx->cols, ctx->rows);

    // Room for the longest request: the 8 fixed bytes, a full user name and its closing zero.
    unsigned char request[8 + sizeof s->firewallUser + 1];
    int requestLength = 0;
    int sock;
    if (usesSocks(ctx)) {
        sockaddr_in target{};
        char official[256];
        // SOCKS 4 carries an IPv4 address and no host name, so the host is resolved here, while
        // the socket itself goes to the firewall. The port is passed separately because NetResolve
        // leaves sin_port at 0.
        if (!NetResolve(ctx, &target, name, address, official, sizeof official, true)) return 0;
        buildSocksRequest(s, port, target.sin_addr, request, &requestLength);
        int firewallPort = NetFirewallPort(s->firewallPort);
        // A dotted firewall goes in as an address, which NetResolve converts directly; a name
        // takes the asynchronous lookup with its retries.
        if (NetIsDottedAddress(s->firewallName))
            sock = NetOpenSocket(ctx, "", s->firewallName, firewallPort);
        else
            sock = NetOpenSocket(ctx, s->firewallName, "", firewallPort);
    } else {
        // With ssh on, the connection goes to the local machine. NetResolve prefers a non-empty
        // address, so the host's name is not looked up.
        if (s->sshEnabled) address = "127.0.0.1";
        sock = NetOpenSocket(ctx, name, address, port);
    }
    s->netSocket = sock;
    globals.sessionSocket = sock;
    if (sock == -1) return 0;

    linger l{1, 0}; // a close resets the connection at once
    if (::setsockopt(sock, SOL_SOCKET, SO_LINGER, &l, sizeof l) != 0) recordError(errno);
    // The host's Synch puts its IAC DM in urgent data: keep it in the stream.
    int on = 1;
    if (::setsockopt(sock, SOL_SOCKET, SO_OOBINLINE, &on, sizeof on) != 0) recordError(errno);
    if (SocketSelect(sock, ctx->window, WM_NET_SOCKET, FD_READ | FD_CLOSE) != 0) {
        NetClose(ctx);
        errorBox("WSAAsyncSelect Error on Network Open!");
        return 0;
    }
    TelnetReset(ctx);
    if (usesSocks(ctx)) {
        // The state is set before the send, because the send may pump messages and the reply must
        // find a session that is waiting for it.
        s->firewallSocks = 2;
        // The status is the second byte of the reply, hence index 1; takeSocksReply moves it to 0
        // when the first byte arrives alone.
        s->socksReplyIndex = 1;
        NetSend(ctx, request, requestLength);
        return awaitSocksReply(ctx);
    }
    return 1;
}

int NetOpenSocket(TerminalContext* ctx, const char* name, const char* address, int port) {
    SessionRecord* s = ctx->session;
    // Marks the time spent resolving and connecting; each return below clears it again.
    s->networkCallActive = 1;
    int sock = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (sock < 0) {
        recordError(errno);
        s->networkCallActive = 0;
        return -1;
    }
    sockaddr_in target{};
    char official[256];
    bool ok = NetResolve(ctx, &target, name, address, official, sizeof official, false);
    if (ok) {
        // The port goes in after the lookup because NetResolve zeroes the whole structure.
        target.sin_port = htons(std::uint16_t(port));
        ok = NetConnectWithTimeout(ctx, sock, &target, sizeof target) == 1;
    }
    s->networkCallActive = 0;
    if (!ok) {
        ::close(sock);
        return -1;
    }
    return sock;
}

bool NetResolve(TerminalContext* ctx, sockaddr_in* out, const char* name, const char* address,
                char* outName, int outNameSize, bool reverse) {
    const char* lookup = name ? name : "";
    if (!address) address = "";
    if (address[0] && !NetIsDottedAddress(address)) {
        lookup = address;
        name = "";
    }
    CopyBounded(outName, size_t(outNameSize > 0 ? outNameSize : 0), "");
    std::memset(out, 0, sizeof *out);
    if (address[0]) {
        if (NetIsDottedAddress(address)) {
            ::inet_pton(AF_INET, address, &out->sin_addr);
        } else {
            HostEntry entry;
            int err = SocketLookupNow(lookup, &entry);
            if (err != 0) {
                recordLookupError(err);
                addressError(lookup);
                return false;
            }
            out->sin_addr.s_addr = entry.addresses[0];
        }
        // A failed reverse lookup only empties the name; the address is good, so the resolve still
        // succeeds.
        if (reverse && SocketReverseLookup(out->sin_addr.s_addr, outName, outNameSize) != 0)
            CopyBounded(outName, size_t(outNameSize > 0 ? outNameSize : 0), "");
    } else if (!lookupByName(ctx, lookup, &out->sin_addr, outName, outNameSize)) {
        return false;
    }
    out->sin_family = AF_INET;
    return true;
}

int NetConnectWithTimeout(TerminalContext* ctx, int socket, const sockaddr_in* address,
                          int length) {
    // A blocking connect would freeze the window; now it returns EINPROGRESS and the loop below
    // can wait in ticks. The socket stays non-blocking afterwards.
    setBlocking(socket, false);
    if (::connect(socket, reinterpret_cast<const sockaddr*>(address), socklen_t(length)) == 0) {
        ClearStatusText();
        return 1;
    }
    if (errno != EINPROGRESS && errno != EAGAIN) {
        recordError(errno);
        return -1;
    }
    // A cancel and a real time-out end alike: both record ETIMEDOUT, and the request is cleared
    // because it has been served.
    auto giveUp = [] {
        recordError(ETIMEDOUT);
        globals.cancelRequest = 0;
        return -1;
    };
    // One second is taken off for each tick without an event, so a dialTime of 10 gives up after
    // ten empty ticks; zero or less means 60.
    for (int seconds = ctx->dialTime > 0 ? ctx->dialTime : 60;;) {
        if (globals.cancelRequest) return giveUp();
        int ready = waitSocket(socket, POLLOUT, kTickMs);
        // waitSocket returns 0 for a cancel as well, so this test comes before the tick is counted
        // as time passed.
        if (!dispatchStep() || globals.cancelRequest) return giveUp();
        SetStatusText("Connecting..., Timeout=%d", seconds);
        if (ready < 0) {
            ::usleep(kTickMs * 1000);
            continue;
        }
        if (ready == 0) {
            if (--seconds <= 0) return giveUp();
            continue;
        }
        // Writable only says that the attempt has ended; SO_ERROR tells whether it connected or
        // failed.
        int err = 0;
        socklen_t len = sizeof err;
        ::getsockopt(socket, SOL_SOCKET, SO_ERROR, &err, &len);
        if (err != 0) {
            // Refused or unreachable: the attempt is over, no point waiting.
            recordError(err);
            return -1;
        }
        ClearStatusText();
        return 1;
    }
}

// Close events stay on in both modes, so a lost connection is still reported while reading is off.
void NetSelectEvents(TerminalContext* ctx, int mode) {
    SessionRecord* s = ctx->session;
    if (s->netSocket < 0) return;
    SocketSelect(s->netSocket, ctx->window, WM_NET_SOCKET,
                 mode == 1 ? FD_READ | FD_CLOSE : FD_CLOSE);
}

void NetOnLookupDone(TerminalContext* ctx, LPARAM parameter) {
    // lookupByName left this lookup running when the exit was requested, so its report is the
    // moment the window can be closed.
    if (globals.cancelRequest == 2) {
        ctx->session->networkCallActive = 0;
        PostMessage(ctx->window, WM_CLOSE, 0, 0);
    }
    // The high word of the message parameter holds the lookup's error, 0 for success. It is kept
    // in lookupFailure because the waiting loop sees only result 1 or 2.
    int error = HIWORD(std::uintptr_t(parameter));
    if (error != 0) lookupFailure = error;
    globals.lookupResult = error != 0 ? 2 : 1;
}

namespace {

// The SOCKS reply: only its status byte counts. Returns how many bytes of
// the read were the reply; what follows a grant is the host's first data
// (a relay may send both in one segment) and must not be lost.
constexpr int kSocksReplyLength = 8;

int takeSocksReply(TerminalContext* ctx, const unsigned char* buffer, int count) {
    SessionRecord* s = ctx->session;
    // A lone byte is the reply's first one, so in the next read the status stands at index 0.
    if (count == 1) {
        s->socksReplyIndex = 0;
        return count;
    }
    int at = s->socksReplyIndex;
    if (at < count && buffer[at] == 90) {
        s->firewallSocks = 1;
        // A read of 20 bytes with the status at index 1 uses 8 and leaves 12 for telnet. If the
        // first byte came alone, only 7 bytes of the reply remain.
        int replyBytes = kSocksReplyLength - (at == 0 ? 1 : 0);
        return replyBytes < count ? replyBytes : count;
    }
    NetClose(ctx);
    // State 3 is what ends the loop in awaitSocksReply, and it is set before the box can run other
    // messages.
    s->firewallSocks = 3;
    errorBox("SOCKS Error: Server rejected request!");
    return count;
}

bool readLoopActive = false;

// A read takes what a burst has waiting, up to this much: every block costs
// a pass through the window's messages (keys stay answered between blocks),
// so 2 KB blocks spend more on that than on the data.
constexpr int kReadBlock = 16384;

// The socket's urgent mark has not been read yet: a Telnet Synch is on its
// way (urgent data stays in the stream, SO_OOBINLINE).
bool urgentPending(int socket) {
    pollfd p{socket, POLLPRI, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & POLLPRI);
}

} // namespace

bool NetReadLoopActive() {
    return readLoopActive;
}

void NetOnReadable(HWND window, TerminalContext* ctx) {
    SessionRecord* s = ctx->session;
    if (ctx->portReadSuspended || s->netSocket < 0) return;
    // A nested call (from a wait inside the loop below) leaves the reading
    // to the outer loop, which keeps the bytes in order.
    if (readLoopActive) return;
    unsigned char buffer[kReadBlock];
    // The mark is sampled on both sides of the receive, since the read itself may pass it; telnet
    // gets both answers.
    bool urgentBefore = urgentPending(s->netSocket);
    int count = NetReceive(s->netSocket, buffer, kReadBlock, 30);
    bool urgentAfter = urgentPending(s->netSocket);
    if (count <= 0) {
        PumpMessages();
        // Nothing was read, so the notification is posted again; otherwise waiting data could go
        // without a further event.
        if (s->netSocket >= 0) PostMessage(window, WM_NET_SOCKET, WPARAM(s->netSocket), FD_READ);
        return;
    }
    if (s->outputHold) return;
    unsigned char* data = buffer;
    if (s->firewallSocks == 2 && !excludedFromFirewall(ctx)) {
        int used = takeSocksReply(ctx, buffer, count);
        // Going on makes sense only after a grant with host bytes behind it; those bytes are then
        // treated like any first block.
        if (s->firewallSocks != 1 || used >= count) return;
        data += used;
        count -= used;
    }
    // This comes before the read loop is marked active, so a block of the login exchange leaves by
    // a plain return with nothing to undo.
    if (EncryptedLoginOffer(ctx, data, count)) return;
    TelnetState* t = TelnetOf(ctx);
    readLoopActive = true;
    // Read events are off while the loop reads for itself, so its pumping does not queue
    // notifications for data it is about to take.
    NetSelectEvents(ctx, 0);
    for (;;) {
        // A host's Synch (its answer to Abort Output) decides what is
        // dropped from here on, so the abort stops dropping blindly.
        if (urgentBefore || urgentAfter) t->abortReceive = ctx->discardInput = 0;
        TelnetStateUrgent(t, urgentBefore, urgentAfter);
        // While output is being aborted, blocks are still read, but dropped, so the stream moves
        // on towards the host's Synch.
        if (!t->abortReceive) TelnetReceive(ctx, data, count);
        // Reading comes first, but the screen still follows once a frame.
        PaintDueWindows();
        // The first block may start behind a SOCKS reply; later ones begin at the start of the
        // buffer.
        data = buffer;
        // A window closing meanwhile stops the reading: its handler must return.
        if (s->netSocket < 0 || !NetReadable(s->netSocket) || PumpInterrupted()) break;
        urgentBefore = urgentPending(s->netSocket);
        count = NetReceive(s->netSocket, buffer, kReadBlock, 30);
        urgentAfter = urgentPending(s->netSocket);
        if (count <= 0) break;
    }
    readLoopActive = false;
    t->abortReceive = 0;
    // During a binary transfer read events stay off when the loop ends.
    if (!s->binaryTransferActive) NetSelectEvents(ctx, 1);
}

// Returns the bytes read, 0 for nothing within the time, a cancel or a closed peer, and -1 for a
// socket error. With waitTicks at 0 or less it tries once without waiting.
int NetReceive(int socket, unsigned char* buffer, int size, int waitTicks) {
    if (socket < 0 || size <= 0) return 0;
    if (waitTicks > 0) {
        for (int ticks = 0;;) {
            int ready = waitSocket(socket, POLLIN, kTickMs);
            if (ready < 0) return 0;
            if (ready > 0) break;
            if (!dispatchStep()) return 0;
            if (++ticks > waitTicks) return 0;
        }
    }
    ssize_t n = ::recv(socket, buffer, size_t(size), MSG_DONTWAIT);
    SocketReadDone(socket);
    if (n < 0) {
        if (errno == EAGAIN || errno == EINTR) return 0;
        recordError(errno);
        return -1;
    }
    // Deciphering comes before the trace, so the dump shows readable data. A socket other than the
    // session's keeps its bytes as they came.
    if (n > 0 && receiveFilter && socket == globals.sessionSocket)
        receiveFilter(filterContext, buffer, int(n));
    if (n > 0) TraceDump('<', buffer, int(n));
    return int(n);
}

// Returns count when all was sent, 0 when nothing was asked or the send timed out or was
// cancelled, and a negative value on an error. A 0 may follow a partial send, so the caller cannot
// tell how much went out.
int NetSendRaw(int socket, const unsigned char* bytes, int count, int waitTicks) {
    if (socket < 0) return -1;
    if (count <= 0) return 0;
    // The filter enciphers in place; the caller's bytes stay as they are.
    unsigned char local[4096];
    const unsigned char* data = bytes;
    bool filtered = sendFilter && socket == globals.sessionSocket;
    if (filtered) {
        TraceDump('>', bytes, count);
        // 10000 bytes go out as 4096, 4096 and 1808. Each piece fits the local buffer, so the
        // recursion goes only one level deep.
        if (count > int(sizeof local)) {
            // Larger blocks go out in pieces so each is enciphered once.
            int total = 0;
            while (total < count) {
                int piece = count - total < int(sizeof local) ? count - total : int(sizeof local);
                int n = NetSendRaw(socket, bytes + total, piece, waitTicks);
                if (n <= 0) return n;
                total += n;
            }
            return total;
        }
        std::memcpy(local, bytes, size_t(count));
        // Enciphered once, ahead of the loop: the cipher stream moves on with each byte, so a
        // partial send must continue from the same output and not encipher the rest again.
        sendFilter(filterContext, local, count);
        data = local;
    }
    int total = 0;
    // Counts idle ticks over the whole call; progress in between does not reset it.
    int ticks = 0;
    while (total < count) {
        int ready = waitSocket(socket, POLLOUT, kTickMs);
        if (ready < 0) return -1;
        // sendAbort ends the send even when the socket is ready, and is recorded as a time-out.
        if (ready == 0 || globals.sendAbort) {
            if (!dispatchStep() && !globals.sendAbort) return 0;
            if (++ticks >= waitTicks || globals.sendAbort) {
                recordError(ETIMEDOUT);
                globals.sendAbort = 0;
                return 0;
            }
            continue;
        }
        // MSG_NOSIGNAL turns a write to a closed connection into an error return; without it
        // SIGPIPE would end the program by default.
        ssize_t n =
            ::send(socket, data + total, size_t(count - total), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0) {
            if (errno == EAGAIN || errno == EINTR) {
                if (!dispatchStep()) return 0;
                continue;
            }
            recordError(errno);
            return -int(globals.lastError);
        }
        if (!filtered) TraceDump('>', data + total, int(n));
        total += int(n);
    }
    return total;
}

int NetSend(TerminalContext* ctx, const unsigned char* bytes, int count) {
    if (ctx->session->netSocket == -1) return -1;
    return NetSendRaw(ctx->session->netSocket, bytes, count, 30);
}

int NetSendByte(TerminalContext* ctx, unsigned char byte) {
    return NetSend(ctx, &byte, 1);
}

int NetBytesAvailable(int socket) {
    int n = 0;
    if (::ioctl(socket, FIONREAD, &n) == 0) return n;
    // Where the byte count is not supported, 1 stands for "at least one byte".
    if (errno == EOPNOTSUPP) return NetReadable(socket) ? 1 : 0;
    return 0;
}

bool NetReadable(int socket) {
    // The handlers run here may close the socket; poll then reports the descriptor as invalid and
    // the result is false.
    PumpMessages();
    pollfd p{socket, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & POLLIN);
}

void NetClose(TerminalContext* ctx) {
    SessionRecord* s = ctx->session;
    if (s->netSocket == -1) return;
    // Notifications are withdrawn while the descriptor is still ours, since the system may give
    // its number to another file once it is closed.
    SocketSelect(s->netSocket, nullptr, 0, 0);
    ::close(s->netSocket);
    s->netSocket = -1;
    // The filters compare against this value, so they stop applying together with the connection.
    globals.sessionSocket = -1;
}

void NetCloseUnlessCancelling(TerminalContext* ctx) {
    if (globals.cancelRequest == 0) NetClose(ctx);
}

void NetCancel() {
    globals.cancelRequest = 2;
}
void NetSetCancel(int value) {
    globals.cancelRequest = value;
}
int NetLastError() {
    return globals.lastError;
}

// Codes 11001 to 11004 are lookup failures and take the resolver's texts. Others use the errno
// kept in systemError, because lastError holds a translated code that strerror would not know.
const char* NetLastErrorText() {
    switch (globals.lastError) {
    case 0:
        return "";
    case 11001:
        return ::gai_strerror(EAI_NONAME);
    case 11002:
        return ::gai_strerror(EAI_AGAIN);
    case 11003:
        return ::gai_strerror(EAI_FAIL);
    case 11004:
        return ::gai_strerror(EAI_NODATA);
    default:
        return systemError ? std::strerror(systemError) : "";
    }
}
