/*
 * Carries out a finger query over a TCP socket and shows its progress and answer through a panel.
 * FingerLookup splits the text, makes sure the socket layer is loaded and calls FingerQuery, which
 * resolves, connects, sends the user name with CR LF and collects the reply until the peer closes,
 * a wait fails or the size limit is passed. The waits pump window messages, so other window code
 * can run in the middle of a query. One running count covers both the received bytes and the CRs
 * added to them, and it decides when to stop.
 */
#include "app/tools/finger.h"

#include "app/net/net.h"
#include "app/session/session.h"
#include "app/session/session_control.h"
#include "platform/window.h"
#include "statbar/statbar.h"
#include "video/context.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

namespace {

constexpr int kSendTicks = 30;
constexpr int kReceiveTicks = 30; // one-second ticks after the first
constexpr int kStepMs = 100;
int portOverride = 0;

// The hook is optional; without it the picture stays as it is.
void showConnectedPicture(TerminalContext* ctx, int picture) {
    const SessionHooks& h = GetSessionHooks();
    if (h.showPicture) h.showPicture(ctx, STATBAR_PANE_CONNECTED, picture);
}

// Waits up to kReceiveTicks + 1 seconds for data, the close or an error,
// keeping the window's messages moving; Abort Connect ends the wait.
bool waitForData(int sock) {
    // That is 31 * 10 = 310 steps of 100 ms, so a cancel is noticed within about a tenth of a
    // second.
    for (int step = 0; step < (kReceiveTicks + 1) * (1000 / kStepMs); ++step) {
        pollfd p{sock, POLLIN, 0};
        // poll also reports a hang-up or an error here, and the receive that follows then ends the
        // loop in receiveAnswer.
        if (::poll(&p, 1, kStepMs) > 0) return true;
        if (!PumpFor(0) || NetGlobal().cancelRequest) return false;
    }
    return false;
}

// Reads the answer into buffer; returns the running count. *bufferFull is
// set when the count passed the limit.
long receiveAnswer(int sock, FingerPanel* panel, std::string* buffer, bool* bufferFull) {
    long count = 0;
    // The extra byte holds the NUL written after a full chunk.
    unsigned char chunk[kFingerChunk + 1];
    for (;;) {
        if (!waitForData(sock)) break;
        int n = NetReceive(sock, chunk, kFingerChunk, 0);
        if (n <= 0) break;
        count += n;
        char status[64];
        std::snprintf(status, sizeof status, "Receiving, Count = %ld bytes", count);
        panel->SetStatus(status);
        chunk[n] = 0;
        buffer->append(FingerExpandChunk(chunk, n, &count));
        // The check comes after the append, yet the text fits the reserved buffer: at most 31400
        // counted so far plus a chunk of 254 bytes that are all LF gives 31400 + 508 = 31908,
        // below 32000.
        if (count > kFingerCountLimit) {
            panel->SetStatus("Buffer maximum exceeded");
            *bufferFull = true;
            break;
        }
    }
    return count;
}

} // namespace

std::string FingerExpandChunk(const unsigned char* chunk, int n, long* count) {
    std::string out;
    // Twice the length covers the worst case, a chunk made up of LFs only.
    out.reserve(size_t(n) * 2);
    for (int i = 0; i < n && chunk[i] != 0; ++i) {
        if (chunk[i] == '\n') {
            out += '\r';
            // Only the added CR is counted here; the caller has already added the n received
            // bytes. For "a\nb" the caller adds 3 and this adds 1, matching the 4 characters
            // returned.
            ++*count;
        }
        out += char(chunk[i]);
    }
    return out;
}

void SetFingerPortForTests(int port) {
    portOverride = port;
}

std::string FingerHistoryKey(int n) {
    char key[16];
    // Pads to two digits, so entry 7 gives "Finger07".
    std::snprintf(key, sizeof key, "Finger%.2d", n);
    return key;
}

int FingerQuery(TerminalContext* ctx, FingerPanel* panel, const char* user, const char* host) {
    sockaddr_in address{};
    char foundName[256];
    // A dotted host is passed as the address text too; for a name that text is empty.
    const char* dotted = NetIsDottedAddress(host) ? host : "";
    if (!NetResolve(ctx, &address, host, dotted, foundName, sizeof foundName, false)) {
        panel->SetStatus("Invalid Host");
        return -1;
    }
    address.sin_port = htons(std::uint16_t(portOverride ? portOverride : kFingerPort));
    address.sin_family = AF_INET;
    int sock = ::socket(AF_INET, SOCK_STREAM, 0);
    if (sock < 0) {
        panel->SetStatus("Cannot get network socket");
        return -2;
    }
    if (NetConnectWithTimeout(ctx, sock, &address, sizeof address) != 1) {
        ClearStatusText();
        panel->SetStatus("Connect aborted");
        ::close(sock);
        return -3;
    }
    std::string buffer;
    try {
        // Reserving up front reports a lack of memory before anything is sent.
        buffer.reserve(kFingerBufferSize);
    } catch (const std::bad_alloc&) {
        panel->SetStatus("Memory Allocation error");
        ::close(sock);
        return -4;
    }
    std::string line = std::string(user) + "\r\n";
    long count = 0;
    bool sendFailed = false, bufferFull = false;
    int sent = NetSendRaw(sock, reinterpret_cast<const unsigned char*>(line.data()),
                          int(line.size()), kSendTicks);
    if (sent < int(line.size())) {
        panel->SetStatus("Network read error");
        sendFailed = true;
    } else {
        count = receiveAnswer(sock, panel, &buffer, &bufferFull);
    }
    // With nothing received, the panel's previous answer stays in place.
    if (count != 0) panel->SetAnswer(buffer);
    // Clears the "Receiving" text after a normal end, but leaves a failure or overflow message
    // standing.
    if (count < kFingerCountLimit && !sendFailed && !bufferFull) panel->SetStatus("");
    return ::close(sock);
}

bool FingerLookup(FingerPanel* panel, TerminalContext* ctx, const char* text) {
    std::string query = text ? text : "";
    size_t at = query.find('@');
    if (at == std::string::npos) {
        panel->SetStatus("Finger format is user@host");
        return false;
    }
    std::string user = query.substr(0, at);
    std::string host = query.substr(at + 1);
    if (!ctx->session->socketLibrary) NetLoadLibrary(ctx);
    // The load reports through this field, so it is tested again after the attempt.
    if (!ctx->session->socketLibrary) return false;
    // The pane also shows the state of the terminal session, so a connected session's picture is
    // left alone.
    bool showPicture = !ctx->connected;
    if (showPicture) showConnectedPicture(ctx, STATBAR_PIC_CONNECTED);
    panel->SetStatus("Connecting...");
    // The result is not passed on: true means the query was tried, and the panel's status tells
    // how it went.
    FingerQuery(ctx, panel, user.c_str(), host.c_str());
    if (showPicture) showConnectedPicture(ctx, STATBAR_PIC_NOT_CONNECTED);
    return true;
}
