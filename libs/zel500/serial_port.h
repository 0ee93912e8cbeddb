// Serial ports over termios: a port object per open device, with the
// operations the modem and transfer code call, and the open calls that make
// one. A port that failed to open is still an object: its status tells why,
// and every operation on it does nothing.
#pragma once
#include <cstdint>

// The I/O function of a transfer channel on a socket (xfer.h): kind 1
// reads, 2 writes, any other kind counts the bytes waiting.
using PortIoFunction = int (*)(int kind, int socket, unsigned char* buffer, int count, int wait);

// Port status codes; 0 is a working port.
enum : int {
    PORT_OK = 0,
    PORT_NO_DEVICE = -2,    // the device path could not be opened (errno kept)
    PORT_NOT_A_TTY = -3,    // the path is not a terminal device; left untouched
    PORT_SETUP_FAILED = -4, // the terminal refused its settings
    PORT_BAD_BAUD = -25,    // a rate termios cannot set
    PORT_GAVE_UP = -16,     // the idle function asked to stop waiting
    PORT_HUNG_UP = -5,      // the line went away (device gone, far end closed)
    PORT_TIMEOUT = -30,
};

class SerialPort {
  public:
    SerialPort() = default;
    ~SerialPort();
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    int status = PORT_OK;
    int lastCount = 0;     // bytes of the last Read
    int handle = -1;       // the descriptor; -1 when closed
    int openErrno = 0;     // errno of a failed open
    bool fromTapi = false; // the telephony layer owns the call on this line

    // 1 when the byte went out.
    int Write(unsigned char byte);
    // Writes all of bytes (waiting while the line is full); the count written.
    int WriteBytes(const unsigned char* bytes, int count);
    void Close();
    // parity: N, O, E, M or S; stopBits 1 or 2. The new status.
    int Set(long baud, char parity, int dataBits, int stopBits);
    void XonXoff(bool on);
    void RtsCts(bool on);
    void DtrDsr(bool on);
    // 0 when the line has no DTR (a pseudo-terminal) or the call failed.
    int Dtr(bool on);
    int BytesWaiting() const;
    // Up to count bytes that are there now; 0 when none (lastCount too).
    int Read(unsigned char* out, int count);
    // Waits up to ms for one byte (the idle function runs meanwhile); the
    // byte, or PORT_TIMEOUT / PORT_GAVE_UP.
    int ReadByteWait(int ms);
    void Break(int milliseconds);
    // True while the far end holds the line: TIOCM_CD on a real port; on a
    // pseudo-terminal, until the other side hangs up.
    bool Carrier() const;

    // Hayes dialogue state (hayes.cpp).
    char dialMethod = 'T';
    bool okPending = false; // an OK came that no HMWaitForOK has taken yet

    // Filled in by the open calls.
    bool ptyLine = false; // a pseudo-terminal: no modem lines, hang-up is the carrier
    bool dtrDsr = false;
    // The termios control flags last asked for: a pseudo-terminal keeps
    // only some of them (always eight bits, no parity).
    unsigned lineFlags = 0;
    // Bytes read ahead by the waits, handed out first by Read.
    unsigned char ahead[4096];
    int aheadPos = 0;
    int aheadLen = 0;

    // A transfer channel on a socket (xfer.cpp): with channelIo set, reads,
    // writes and counts go through it; the socket stays the caller's.
    PortIoFunction channelIo = nullptr;
    int channelSocket = -1; // -1 once closed or failed
    int channelWaitTicks = 0;
    void* channelWindow = nullptr;

  private:
    int ChannelWrite(const unsigned char* bytes, int count);
    int ChannelBytesWaiting() const;
    int ChannelRead(unsigned char* out, int count);
    int ChannelReadByteWait(int ms);
};

// Receive and transmit buffer sizes for the next open.
void SetDefaultBufferSize(int receive, int transmit);
// Opens COM (index + 1) (see port_names.h); never null, check status.
SerialPort* PortOpenMSWin32(int index, long baud, char parity, int dataBits, int stopBits);
// A port on a descriptor handed over by the telephony layer; the port owns
// it from now on.
SerialPort* PortOpenMSWin32Tapi(int handle, long baud, char parity, int dataBits, int stopBits);
// Closes the port and frees it.
void PortClose(SerialPort* port);

// Called while the library waits for the line; PORT_GAVE_UP ends the wait.
using PortIdleFunction = int (*)(SerialPort* port);
void SetPortIdleFunctionPtr(PortIdleFunction idle);
// Runs the idle function once; its result (0 when there is none).
int PortIdle(SerialPort* port);

// Milliseconds of a monotonic clock.
long ElapsedTime();
// Writes text up to its NUL when length is -1; the count written.
int WriteString(SerialPort* port, const char* text, int length);
// 0: no carrier.
int GetCd(SerialPort* port);
