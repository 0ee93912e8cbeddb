// The telnet protocol engine: separates the telnet command stream from the
// data of a TCP/IP connection, answers option requests with a fixed client
// policy and applies the carriage-return rules.
//
// The engine itself works on a TelnetState and reaches the rest of the
// program only through a TelnetLink (send bytes, show data, timers), so it
// can be driven without a window or a socket. The session binding
// (net/telnet_session.h) supplies the link of a window.
#pragma once
#include <cstdint>

constexpr int kTelnetDataSize = 19199;
constexpr int kTelnetReplySize = 256;
constexpr int kTelnetSubnegSize = 100;
constexpr int kTermTypeMax = 13;
constexpr int kTermTypeReplySize = 20;

enum : unsigned char {
    TN_SE = 240,
    TN_NOP = 241,
    TN_DM = 242,
    TN_BRK = 243,
    TN_IP = 244,
    TN_AO = 245,
    TN_SB = 250,
    TN_WILL = 251,
    TN_WONT = 252,
    TN_DO = 253,
    TN_DONT = 254,
    TN_IAC = 255,
    TN_ABORT = 238,
};

enum : int {
    OPT_BINARY = 0,
    OPT_ECHO = 1,
    OPT_SGA = 3,
    OPT_TIMING_MARK = 6,
    OPT_TERMINAL_TYPE = 24,
    OPT_EOR = 25,
    OPT_NAWS = 31,
    OPT_TSPEED = 32,
    OPT_LFLOW = 33,
};

// optionFlags bits.
enum : std::uint8_t {
    TF_LOCAL_ON = 1,      // the host said DO
    TF_LOCAL_WANTED = 2,  // we agreed to or asked for WILL
    TF_REMOTE_ON = 4,     // the host said WILL
    TF_REMOTE_WANTED = 8, // we agreed to or asked for DO
};

enum TelnetReceiveState : int {
    TS_DATA,
    TS_IAC,
    TS_WILL,
    TS_WONT,
    TS_DO,
    TS_DONT,
    TS_AFTER_CR,
    TS_SUB,
    TS_SUB_IAC,
};

struct TelnetState {
    int receiveState;
    int echoSeen;
    int binaryWatchdog;
    int dataCount;
    unsigned char dataBuffer[kTelnetDataSize];
    int abortReceive;
    int discardInput;
    int replyCount;
    unsigned char replyBuffer[kTelnetReplySize];
    std::uint8_t optionFlags[256];
    int subnegEnd;     // index one past the last collected byte
    int subnegPointer; // index of the next byte to collect
    unsigned char subnegBuffer[kTelnetSubnegSize];
    std::uint8_t remoteRepliesDue[256];
    std::uint8_t localRepliesDue[256];
    unsigned char windowSizeMessage[9];
    // Telnet Synch: the host sent urgent data, so data bytes are dropped
    // until its Data Mark; markAhead says the mark lies beyond the block
    // being processed, so a DM inside it does not end the Synch.
    int synch;
    int markAhead;
    // A UTF-8 host: BINARY is asked for both ways once the host starts
    // negotiating (1), and then not again (2).
    int offerBinary;
};

// One connection per program instance: the terminal-type reply and the
// binary-transfer flags are process-wide.
struct TelnetGlobals {
    unsigned char terminalTypeReply[kTermTypeReplySize];
    int terminalTypeLength;
    int terminalTypeSent;
    int binaryOn;
    int transferWaitsForBinary;
};
TelnetGlobals& TelnetGlobal();

// What the engine needs from the connection it serves. Every member may be
// null, which makes that service a no-op (send then reports -1).
struct TelnetLink {
    void* owner;
    int (*send)(void* owner, const unsigned char* bytes, int count);     // the socket, 30 s limit
    void (*deliver)(void* owner, const unsigned char* bytes, int count); // to the screen
    int (*forceLf)(void* owner);                                         // "Add LF to received CR"
    void (*startWatchdog)(void* owner);                                  // timer 6, 3 s
    void (*stopWatchdog)(void* owner); // kill timer 6, clear the status text
    void (*pumpKeyboard)(void* owner); // dispatch waiting key messages
    void (*binaryReady)(void* owner);  // binary in effect while a transfer waits
};

// Engine operations on a state; the link carries the side effects.
void TelnetStateReset(TelnetState* t);
void TelnetStateSetWindowSize(TelnetState* t, int columns, int rows);
void TelnetProcess(TelnetState* t, const TelnetLink* link, const unsigned char* bytes, int count);
// Before a received block: urgentBefore / urgentAfter say whether the
// socket's urgent mark was still unread before / after the block was read.
// Either starts (or keeps) a Synch, which ends at the block's DM unless
// urgentAfter puts the mark beyond the block; neither ends it. The mark's
// place holds for the next TelnetProcess only.
void TelnetStateUrgent(TelnetState* t, bool urgentBefore, bool urgentAfter);
int TelnetStateSendChar(TelnetState* t, const TelnetLink* link, unsigned char c);
// Data bytes as they go on the wire: 255 doubled, and CR followed by NUL
// while our side is not in binary mode. out holds 2 * count bytes; the
// count written.
int TelnetStateFrameData(const TelnetState* t, const unsigned char* bytes, int count,
                         unsigned char* out);
int TelnetStateSendWindowSize(TelnetState* t, const TelnetLink* link);
int TelnetStateSendBreak(const TelnetLink* link);
void TelnetStateAbortOutput(TelnetState* t, const TelnetLink* link);
void TelnetStateRequestBinary(TelnetState* t, const TelnetLink* link);
bool TelnetStateBinaryInEffect(const TelnetState* t);
void TelnetStateAfterNegotiation(TelnetState* t, const TelnetLink* link);
void TelnetStateWatchdogTick(const TelnetLink* link);

// Builds the terminal-type reply from TERMID (cut to 13 characters) or,
// when that is empty, the default name of the emulation; clears
// terminalTypeSent.
void TelnetBuildTerminalType(const char* termId, int emulation);
// Default terminal-type name of an emulation number ("vt100" when unknown).
const char* TelnetDefaultTerminalType(int emulation);
