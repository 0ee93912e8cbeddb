// Zmodem framing: headers (hex, 16- and 32-bit CRC binary), data
// subpackets, ZDLE escaping and the five-CAN cancel. Internal to the library.
#pragma once
#include "libs/zel500/xfer_line.h"

#include <cstdint>

namespace zm {

constexpr unsigned char ZPAD = '*', ZDLE = 0x18, ZDLEE = 0x58, ZBIN = 'A', ZHEX = 'B', ZBIN32 = 'C',
                        CAN = 0x18, XON = 0x11, XOFF = 0x13;

// Frame types.
enum : int {
    ZRQINIT = 0,
    ZRINIT,
    ZSINIT,
    ZACK,
    ZFILE,
    ZSKIP,
    ZNAK,
    ZABORT,
    ZFIN,
    ZRPOS,
    ZDATA,
    ZEOF,
    ZFERR,
    ZCRC,
    ZCHALLENGE,
    ZCOMPL,
    ZCAN,
    ZFREECNT,
    ZCOMMAND,
    ZSTDERR,
};

// Subpacket ends.
enum : int { ZCRCE = 'h', ZCRCG = 'i', ZCRCQ = 'j', ZCRCW = 'k', ZRUB0 = 'l', ZRUB1 = 'm' };

// ZRINIT flags (ZF0).
enum : int {
    CANFDX = 0x01,
    CANOVIO = 0x02,
    CANBRK = 0x04,
    CANFC32 = 0x20,
    ESCCTL = 0x40,
    ESC8 = 0x80,
};
// ZSINIT flags (ZF0).
enum : int { TESCCTL = 0x40, TESC8 = 0x80 };
// ZFILE conversion (ZF0) and management (ZF1) options.
enum : int { ZCBIN = 1, ZCNL = 2, ZCRESUM = 3 };
enum : int {
    ZMNEWL = 1,
    ZMCRC = 2,
    ZMAPND = 3,
    ZMCLOB = 4,
    ZMNEW = 5,
    ZMDIFF = 6,
    ZMPROT = 7,
    ZMMASK = 0x1f,
};

// Results besides a frame type or subpacket end.
enum : int {
    Z_TIMEOUT = LINE_TIMEOUT,
    Z_GAVE_UP = LINE_GAVE_UP,
    Z_HUNG_UP = LINE_HUNG_UP,
    Z_ERROR = -100,     // bad CRC, bad escape, malformed
    Z_CANCELLED = -101, // five CANs from the far end
    Z_TOO_LONG = -102,  // a subpacket beyond the buffer
};

// The longest data subpacket taken (ZMODEM-8k's blocks).
constexpr int kMaxSubpacket = 8192;

// Header fields: ZP0..ZP3 little-endian position, or ZF3..ZF0 flags.
struct Header {
    unsigned char b[4] = {0, 0, 0, 0};
    long Position() const {
        return long(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 |
                    uint32_t(b[3]) << 24);
    }
    static Header At(long pos) {
        Header h;
        for (int i = 0; i < 4; ++i)
            h.b[i] = static_cast<unsigned char>(uint32_t(pos) >> (8 * i));
        return h;
    }
    static Header Flags(int zf0, int zf1 = 0, int zf2 = 0, int zf3 = 0) {
        Header h;
        h.b[3] = static_cast<unsigned char>(zf0);
        h.b[2] = static_cast<unsigned char>(zf1);
        h.b[1] = static_cast<unsigned char>(zf2);
        h.b[0] = static_cast<unsigned char>(zf3);
        return h;
    }
    int ZF0() const { return b[3]; }
    int ZF1() const { return b[2]; }
};

uint16_t Crc16(uint16_t crc, unsigned char byte);
uint32_t Crc32(uint32_t crc, unsigned char byte); // reflected, without the final inversion

class Link {
  public:
    explicit Link(XferLine& line) : line_(line) { SetEscapes(false); }

    // Escape every control character too (the far end asked for it).
    void SetEscapes(bool controls);
    // Binary headers and data with CRC-32 (the receiver can check them).
    void SetCrc32(bool on) { use32_ = on; }

    bool SendHex(int type, const Header& h);
    bool SendBin(int type, const Header& h);
    // One subpacket ending with end (ZCRCE/G/Q/W); queued, flushed for
    // ZCRCW and ZCRCE.
    bool SendData(const unsigned char* data, int len, int end);
    // Five CANs and backspaces: the far end stops whatever it does.
    void SendCancel();

    // The next header within ms: its type and fields, or a Z_ result.
    int ReadHeader(int ms, Header* h);
    // The subpacket after a binary header: its end (ZCRCE..ZCRCW), or a Z_
    // result; len gets the data length either way.
    int ReadData(unsigned char* buf, int max, int* len, int ms);
    // A byte or a cancel or ZPAD that is already here, without waiting:
    // Z_CANCELLED, a header type when a header follows, or Z_TIMEOUT.
    int PollHeader(Header* h);

    XferLine& Line() { return line_; }

  private:
    int Raw(int ms);
    int Escaped(int ms);
    int HexByte(int ms);
    int ReadHexHeader(Header* h);
    int ReadBinHeader(Header* h, bool crc32);
    void PutEscaped(unsigned char c);

    XferLine& line_;
    bool use32_ = false;
    bool rx32_ = false; // the last binary header had CRC-32: so has its data
    int cans_ = 0;
    unsigned char lastSent_ = 0;
    bool escape_[256];
    bool special_[256]; // bytes a receiver cannot take as they are: ZDLE and flow control
};

} // namespace zm
