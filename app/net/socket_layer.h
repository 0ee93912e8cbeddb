// Our stand-in for the socket library's asynchronous services: socket
// events and finished name lookups arrive as messages posted to a window.
// The sockets themselves are plain POSIX non-blocking sockets.
#pragma once
#include "platform/socket_notify.h"
#include "platform/types.h"

#include <cstdint>

// Asks for event messages on a socket: message with wParam = socket and
// lParam = event. events 0 stops them. A read event is posted once and
// posted again only after SocketReadDone (the next read of the socket); a
// close event is posted once, when the peer has closed and all data was read.
int SocketSelect(int socket, HWND window, UINT message, int events);
// Called after every read of a selected socket.
void SocketReadDone(int socket);

// The host entry a lookup fills in.
struct HostEntry {
    char officialName[256];
    int addressCount;
    std::uint32_t addresses[16]; // IPv4, network byte order
};

// Starts a lookup on a worker thread; when it ends, message is posted with
// wParam = the handle and lParam = MAKELPARAM(size, error), error non-zero
// on failure. The entry is written to buffer only when it succeeded.
// Returns the handle (> 0), or 0 when no lookup could be started.
int SocketLookupStart(HWND window, UINT message, const char* name, void* buffer, int size);
// The lookup reports nothing after this.
void SocketLookupCancel(int handle);

// Blocking lookups for the synchronous paths. 0 on success, else an error
// code as the socket library reports it (11001 host not found, ...).
int SocketLookupNow(const char* name, HostEntry* out);
int SocketReverseLookup(std::uint32_t address, char* name, int size);

// errno as the socket library's error numbers (10035 would block, 10060 timed out).
int SocketErrorCode(int err);
