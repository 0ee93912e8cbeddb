// The telnet engine bound to a window's session: sends go to the session
// socket, data to ShowReceivedData, the watchdog is timer 6.
#pragma once
#include "app/net/telnet.h"

#include "app/session/window_messages.h"
#include "platform/types.h"

struct TerminalContext;

// The engine state of the program's one connection.
TelnetState* TelnetOf(TerminalContext* ctx);
// Frees the state with the window's blocks.
void TelnetRelease(TerminalContext* ctx);

void TelnetReset(TerminalContext* ctx);
// False, and no connection, when the socket layer is not initialised.
bool TelnetPrepareTerminalType(TerminalContext* ctx);
void TelnetSetWindowSize(TerminalContext* ctx, int columns, int rows);
void TelnetSendWindowSize(TerminalContext* ctx);
void TelnetReceive(TerminalContext* ctx, const unsigned char* bytes, int count);
int TelnetSendChar(TerminalContext* ctx, unsigned char byte);
void TelnetSendBreak(TerminalContext* ctx);
void TelnetAbortOutput(TerminalContext* ctx);
void TelnetRequestBinary(TerminalContext* ctx);
bool TelnetBinaryInEffect(TerminalContext* ctx);
void TelnetAfterNegotiation(TerminalContext* ctx);
void TelnetWatchdogTick(TerminalContext* ctx);

// The transfer channel on the session socket. Send: the bytes framed for
// the wire (telnet.h TelnetStateFrameData) and sent; count when all went,
// else NetSendRaw's result. Receive: raw bytes as read from the socket go
// through the session's engine, which answers any commands among them; the
// data left lands in out (never more than count bytes) and its count is
// returned.
int TelnetChannelSend(TerminalContext* ctx, int socket, const unsigned char* bytes, int count,
                      int waitTicks);
int TelnetChannelReceive(TerminalContext* ctx, int socket, const unsigned char* raw, int count,
                         unsigned char* out);

// Opens the transfer library's channel on the socket once binary mode is in
// effect (installed by the file-transfer code; none by default).
using TelnetTransferOpen = void (*)(HWND window, int socket);
void SetTelnetTransferOpen(TelnetTransferOpen open);
