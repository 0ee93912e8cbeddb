// File transfer over a port: Zmodem and Kermit on a serial port, or on a
// channel over a socket whose bytes go through the caller's I/O function.
// Every wait runs the port idle function (serial_port.h); PORT_GAVE_UP from
// it ends the transfer with a negative result.
#pragma once
#include "libs/zel500/serial_port.h"
#include "platform/types.h"

#include <cstdio>

// The caller's socket I/O: kind 1 reads up to count bytes into buffer, 2
// writes count bytes from it, any other kind returns the bytes waiting.
// Negative: the connection failed.
using XferIoFunction = int (*)(int kind, int socket, unsigned char* buffer, int count, int wait);

// Option codes; 1001 stands for "not set".
enum : int {
    XFER_NOT_SET = 1001,
    XFER_KERMIT_TEXT = 1003,
    XFER_FULL_PATH = 1005,
    XFER_SUBDIRECTORIES = 1009,
    XFER_CRASH_RECOVERY = 1014,
    XFER_BLOCK_BEFORE_WRITE = 1015,
    XFER_NO_WINDOW = 1017,
    XFER_ZM_NEWER_OR_LONGER = 1018, // zmnewl
    XFER_ZM_APPEND = 1019,          // zmapnd
    XFER_ZM_CLOBBER = 1020,         // zmclob
    XFER_ZM_DIFFERENT = 1021,       // zmdiff
    XFER_ZM_PROTECT = 1022,         // zmprot
    XFER_ZM_NEWER = 1023,           // zmnew
};

// Results besides 0 (done).
enum : int {
    XFER_ABORTED = -605, // the progress function (or the far end) stopped it
    XFER_GAVE_UP = PORT_GAVE_UP,
    XFER_LINE_FAILED = -5,    // the port or socket went away
    XFER_PROTOCOL_ERROR = -7, // too many errors, or the far end cancelled
    XFER_FILE_ERROR = -8,     // a local file could not be opened, read or written
};

// Protocol index in XferState::protocol.
enum : int { XFER_PROTOCOL_KERMIT = 5, XFER_PROTOCOL_ZMODEM = 7 };

// What the progress function sees, in this order.
struct XferState {
    char fileName[260];
    long block;
    long bytes;
    long fileSize; // 0 when the far end did not say
    int blockSize;
    int errors;
    int protocol;
    SerialPort* port;
    int result; // the progress function sets XFER_ABORTED to stop
};

using XferMessageFunction = void (*)(const char* text);
using XferProgressFunction = void (*)(XferState* state);

// Flags of the naming hook's mode.
enum : int {
    XFER_NAME_FINAL = 1,     // the name is already the local path to use
    XFER_NAME_FULL_PATH = 2, // the caller asked for full path names (1005)
    XFER_OPEN_APPEND = 4,    // crash recovery or zmapnd: open for appending
    // Open without truncating, at the start: the protocol looks at what is
    // there (size, date) and then truncates, appends or skips.
    XFER_OPEN_KEEP = 8,
};

// The naming hook for received files: it may rewrite name (a buffer of 260)
// and ends by calling _DefaultXferFileOpenFunction. Null: not opened.
using XferFileOpenFunction = FILE* (*)(XferState* state, char* name, int mode);
void SetXferFileOpenFunctionPtr(XferFileOpenFunction hook);
// Opens name for writing (appending with XFER_OPEN_APPEND), creating any
// missing directories of a full path; copies the name into the state.
// A name not marked final came from the far end: an absolute name, a ".."
// part or a control byte is refused (null, errno EACCES); without
// XFER_NAME_FULL_PATH only its last part is used; directories are made
// only below the current one. Links are never followed at the last part,
// and only regular files are opened (0644 less the umask). The name used
// is written back into name.
FILE* _DefaultXferFileOpenFunction(XferState* state, char* name, int mode);

// A port on socket: every read, write and byte count goes through io.
// waitTicks is how long one read may wait, in ticks of 55 ms.
SerialPort* XferOpen(HWND window, int socket, int waitTicks, XferIoFunction io);
void _XferClose(SerialPort* port);

// fileList: full paths separated by blanks. The codes are XFER_NOT_SET or
// the option's own code, in the order of the parameter names. Each returns
// 0 when every file went, negative otherwise.
struct ZmodemSendCodes {
    int noWindow, subdirectories, fullPath, crashRecovery, blockBeforeWrite;
    int newer, newerOrLonger, different, protect, clobber, append;
};
struct ZmodemReceiveCodes {
    int fullPath, crashRecovery, blockBeforeWrite;
};
int ZmodemSendWithOptions(SerialPort* port, const char* fileList, XferMessageFunction message,
                          XferProgressFunction progress, const ZmodemSendCodes& codes,
                          int reserved);
int ZmodemReceiveWithOptions(SerialPort* port, XferMessageFunction message,
                             XferProgressFunction progress, const ZmodemReceiveCodes& codes,
                             int reserved);
// mode: XFER_KERMIT_TEXT, or 0 for binary.
int KermitSendWithOptions(SerialPort* port, const char* fileList, XferMessageFunction message,
                          XferProgressFunction progress, int mode, int reserved);
int KermitReceiveWithOptions(SerialPort* port, XferMessageFunction message,
                             XferProgressFunction progress, int mode, int reserved);
