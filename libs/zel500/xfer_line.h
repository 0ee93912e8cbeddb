// The byte line under Zmodem and Kermit: buffered reads with a time-out
// that keep the port idle function running, whole buffered writes, purge.
// Internal to the library.
#pragma once
#include "libs/zel500/serial_port.h"
#include "libs/zel500/xfer.h"

#include <cstdio>

// Read results besides a byte (0..255).
enum : int {
    LINE_TIMEOUT = PORT_TIMEOUT,
    LINE_GAVE_UP = PORT_GAVE_UP,
    LINE_HUNG_UP = PORT_HUNG_UP,
};

class XferLine {
  public:
    explicit XferLine(SerialPort* port) : port_(port) {}
    XferLine(const XferLine&) = delete;
    XferLine& operator=(const XferLine&) = delete;

    // The next byte within ms, or a LINE_ result.
    int ReadByte(int ms) {
        if (inPos_ < inLen_) return in_[inPos_++];
        return Refill(ms);
    }
    // A byte that is already here, or LINE_TIMEOUT without waiting.
    int ReadByteNow() { return inPos_ < inLen_ ? in_[inPos_++] : Refill(0); }
    // The bytes already read in and not yet taken (maybe none), and taking
    // some of them: for loops that scan many bytes at once.
    const unsigned char* Buffered(int* count) const {
        *count = inLen_ - inPos_;
        return in_ + inPos_;
    }
    void Take(int count) { inPos_ += count; }
    // Gives back the byte just read (valid right after a read that got one).
    void Unread() {
        if (inPos_ > 0) --inPos_;
    }
    // Forgets what is queued and not yet sent.
    void DropOutput() { outLen_ = 0; }
    // Queues bytes; false once the line has failed.
    bool Write(const unsigned char* bytes, int count);
    bool Write(unsigned char byte) {
        if (outLen_ == int(sizeof out_) && !Flush()) return false;
        out_[outLen_++] = byte;
        return !failed_;
    }
    bool Write(const char* text);
    // Sends what is queued; false when the line took less.
    bool Flush();
    // Drops what has come and what keeps coming until the line is quiet
    // for quietMs (at most maxMs in all).
    void Purge(int quietMs, int maxMs = 3000);
    // Runs the idle function at most every 50 ms; LINE_GAVE_UP when it
    // asks to stop, else 0.
    int Idle();
    bool Failed() const { return failed_; }
    SerialPort* Port() const { return port_; }

  private:
    int Refill(int ms);

    SerialPort* port_;
    unsigned char in_[4096];
    int inPos_ = 0;
    int inLen_ = 0;
    unsigned char out_[8192];
    int outLen_ = 0;
    bool failed_ = false;
    long lastIdle_ = 0;
};

// The naming hook when one is set, else _DefaultXferFileOpenFunction.
FILE* XferOpenReceivedFile(XferState* state, char* name, int mode);

// Copies text into a fixed buffer of size bytes, cut and terminated.
void XferCopyText(char* out, int size, const char* text);
