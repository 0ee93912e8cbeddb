// The TCP/IP transport of a session: name resolution with retries, connect
// with a time-out, the SOCKS 4 firewall, read notifications and bounded
// sends. Every wait keeps the window's messages moving and ends on a
// cancel request.
#pragma once
#include "app/session/window_messages.h"
#include "platform/types.h"

#include <netinet/in.h>

struct TerminalContext;

// Process-wide state of the transport (one connection per program).
struct NetGlobals {
    int cancelRequest; // 0 none, 1 stop quietly, 2 stop and close the window
    int lookupResult;  // 0 pending, 1 found, 2 failed
    unsigned char lookupBuffer[1024];
    int lookupHandle;
    int sendAbort;
    int lastError;
    int sessionSocket;    // netSocket of the session, for the filters
    int socksWaitSeconds; // how long the firewall's answer is waited for (30)
};
NetGlobals& NetGlobal();

// Encrypted-login filter slots: applied in place, to the session socket only.
using NetFilter = void (*)(TerminalContext* ctx, unsigned char* bytes, int count);
void NetSetFilters(TerminalContext* ctx, NetFilter send, NetFilter receive);

bool NetLoadLibrary(TerminalContext* ctx);
void NetUnloadLibrary(TerminalContext* ctx);
// 1 connected, 0 failed (reason shown), -1 socket layer not initialised.
int NetConnect(HWND window, TerminalContext* ctx, const char* name, const char* address, int port);
int NetOpenSocket(TerminalContext* ctx, const char* name, const char* address, int port);
bool NetResolve(TerminalContext* ctx, sockaddr_in* out, const char* name, const char* address,
                char* outName, int outNameSize, bool reverse);
int NetConnectWithTimeout(TerminalContext* ctx, int socket, const sockaddr_in* address, int length);
// 1 read and close events, anything else close events only.
void NetSelectEvents(TerminalContext* ctx, int mode);
void NetOnReadable(HWND window, TerminalContext* ctx);
// True while NetOnReadable's loop is on the stack: a wait begun now would
// read nothing more from the host until it returns.
bool NetReadLoopActive();
void NetOnLookupDone(TerminalContext* ctx, LPARAM parameter);
int NetReceive(int socket, unsigned char* buffer, int size, int waitTicks);
int NetSendRaw(int socket, const unsigned char* bytes, int count, int waitTicks);
int NetSend(TerminalContext* ctx, const unsigned char* bytes, int count);
int NetSendByte(TerminalContext* ctx, unsigned char byte);
int NetBytesAvailable(int socket);
bool NetReadable(int socket);
void NetClose(TerminalContext* ctx);
void NetCloseUnlessCancelling(TerminalContext* ctx);
void NetCancel();
void NetSetCancel(int value);
int NetLastError();
// The system's words for the failure behind NetLastError ("Connection
// refused", "Name or service not known"); empty when there is none.
const char* NetLastErrorText();

// True when text is a dotted IPv4 address (four decimal parts).
bool NetIsDottedAddress(const char* text);
// FIREWALL_PORT as a number: 1080 when empty or 0.
int NetFirewallPort(const char* text);
