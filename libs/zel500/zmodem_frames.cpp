/*
 * Packs ZMODEM headers and data subpackets into bytes for a line and takes them apart again. Going
 * out, a CRC is taken over the plain bytes, then data and CRC are escaped and written to line_.
 * Coming in, Raw drops flow control and counts CANs, Escaped undoes ZDLE pairs on top of it, and
 * ReadHeader and ReadData build on these. A good binary header settles which CRC ReadData checks,
 * so it has to be read first. The cancel count and the last byte sent stay in the Link between
 * calls.
 */
#include "libs/zel500/zmodem_frames.h"

#include <algorithm>
#include <array>

namespace zm {

namespace {

// Entry i is what eight shifts make of the byte i, so Crc16 needs one lookup per byte. For i = 1
// the value 0x0100 reaches 0x8000 after seven shifts, and the eighth drops that bit and leaves
// 0x1021.
constexpr std::array<uint16_t, 256> makeCrc16Table() {
    std::array<uint16_t, 256> t{};
    for (int i = 0; i < 256; ++i) {
        uint16_t crc = uint16_t(i << 8);
        for (int k = 0; k < 8; ++k)
            crc = (crc & 0x8000) ? uint16_t((crc << 1) ^ 0x1021) : uint16_t(crc << 1);
        t[size_t(i)] = crc;
    }
    return t;
}

constexpr std::array<uint32_t, 256> makeCrc32Table() {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t crc = i;
        for (int k = 0; k < 8; ++k)
            crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
        t[i] = crc;
    }
    return t;
}

constexpr auto kCrc16 = makeCrc16Table();
constexpr auto kCrc32 = makeCrc32Table();
constexpr char kHexDigits[] = "0123456789abcdef";
constexpr int kByteWaitMs = 10000; // inside a header or subpacket
// Lies just above the byte range, so the end 'h' (0x68) comes back as 0x168 and cannot be mistaken
// for a data byte.
constexpr int kFrameEnd = 0x100;   // Escaped(): a ZDLE-marked subpacket end

} // namespace

uint16_t Crc16(uint16_t crc, unsigned char byte) {
    return uint16_t(kCrc16[size_t((crc >> 8) ^ byte)] ^ uint16_t(crc << 8));
}

// Callers start at 0xffffffff, complement the result themselves and send it low byte first; the
// 16-bit CRC starts at 0 and goes high byte first.
uint32_t Crc32(uint32_t crc, unsigned char byte) {
    return kCrc32[(crc ^ byte) & 0xff] ^ (crc >> 8);
}

// Fills two tables: escape_ for what is sent escaped, and special_ for what stops ReadData's fast
// copy. The second does not depend on controls.
void Link::SetEscapes(bool controls) {
    for (int c = 0; c < 256; ++c) {
        bool esc = false;
        switch (c) {
        case ZDLE:
        case 0x10:
        case 0x90:
        case XON:
        case XON | 0x80:
        case XOFF:
        case XOFF | 0x80:
            esc = true;
            break;
        default:
            esc = controls && (c & 0x60) == 0;
        }
        escape_[c] = esc;
        special_[c] = c == ZDLE || (c & 0x7f) == XON || (c & 0x7f) == XOFF;
    }
}

void Link::PutEscaped(unsigned char c) {
    // CR after "@" is what some networks take as a command escape.
    bool esc = escape_[c] || ((c & 0x7f) == 0x0d && (lastSent_ & 0x7f) == '@');
    // Kept before the escape changes c, since the rule above compares plain bytes.
    lastSent_ = c;
    if (esc) {
        line_.Write(ZDLE);
        c ^= 0x40;
    }
    line_.Write(c);
}

// Writes past PutEscaped, as hex digits need no escaping. The longest form takes 21 of the 32
// bytes: 4 to open, 14 digits, CR, LF and XON.
bool Link::SendHex(int type, const Header& h) {
    unsigned char raw[5] = {static_cast<unsigned char>(type), h.b[0], h.b[1], h.b[2], h.b[3]};
    uint16_t crc = 0;
    for (unsigned char c : raw)
        crc = Crc16(crc, c);
    char text[32] = {ZPAD, ZPAD, char(ZDLE), ZHEX};
    int n = 4;
    auto hex = [&](unsigned char c) {
        text[n++] = kHexDigits[c >> 4];
        text[n++] = kHexDigits[c & 15];
    };
    for (unsigned char c : raw)
        hex(c);
    hex(static_cast<unsigned char>(crc >> 8));
    hex(static_cast<unsigned char>(crc));
    text[n++] = '\r';
    text[n++] = char(0x8a);
    if (type != ZFIN && type != ZACK) text[n++] = XON;
    line_.Write(reinterpret_cast<unsigned char*>(text), n);
    lastSent_ = 0;
    return line_.Flush();
}

bool Link::SendBin(int type, const Header& h) {
    line_.Write(ZPAD);
    line_.Write(ZDLE);
    // The letter tells the receiver which CRC follows, here and in the data after this header, so
    // use32_ must not change between SendBin and its SendData calls.
    line_.Write(use32_ ? ZBIN32 : ZBIN);
    unsigned char raw[5] = {static_cast<unsigned char>(type), h.b[0], h.b[1], h.b[2], h.b[3]};
    if (use32_) {
        uint32_t crc = 0xffffffffu;
        for (unsigned char c : raw) {
            crc = Crc32(crc, c);
            PutEscaped(c);
        }
        crc = ~crc;
        for (int i = 0; i < 4; ++i)
            PutEscaped(static_cast<unsigned char>(crc >> (8 * i)));
    } else {
        uint16_t crc = 0;
        for (unsigned char c : raw) {
            crc = Crc16(crc, c);
            PutEscaped(c);
        }
        PutEscaped(static_cast<unsigned char>(crc >> 8));
        PutEscaped(static_cast<unsigned char>(crc));
    }
    return !line_.Failed();
}

namespace {

// Escapes data into out (room for twice its length); what was sent last
// carries over for the CR-after-"@" rule.
int escapeInto(const unsigned char* data, int len, const bool* escape, unsigned char* last,
               unsigned char* out) {
    int n = 0;
    unsigned char prev = *last;
    for (int i = 0; i < len; ++i) {
        unsigned char c = data[i];
        if (escape[c] || ((c & 0x7f) == 0x0d && (prev & 0x7f) == '@')) {
            out[n++] = ZDLE;
            out[n++] = c ^ 0x40;
        } else {
            out[n++] = c;
        }
        prev = c;
    }
    *last = prev;
    return n;
}

} // namespace

bool Link::SendData(const unsigned char* data, int len, int end) {
    // The worst case is two bytes per data byte, two for the end mark, eight for an escaped CRC-32
    // and one XON: 11 beyond the data, within the 16 spare.
    unsigned char out[2 * kMaxSubpacket + 16];
    unsigned char crcBytes[4];
    int crcLen;
    len = std::clamp(len, 0, kMaxSubpacket);
    if (use32_) {
        uint32_t crc = 0xffffffffu;
        for (int i = 0; i < len; ++i)
            crc = Crc32(crc, data[i]);
        // The end byte is counted after the data, and ReadData has to feed it in the same order.
        crc = ~Crc32(crc, static_cast<unsigned char>(end));
        for (int i = 0; i < 4; ++i)
            crcBytes[i] = static_cast<unsigned char>(crc >> (8 * i));
        crcLen = 4;
    } else {
        uint16_t crc = 0;
        for (int i = 0; i < len; ++i)
            crc = Crc16(crc, data[i]);
        crc = Crc16(crc, static_cast<unsigned char>(end));
        crcBytes[0] = static_cast<unsigned char>(crc >> 8);
        crcBytes[1] = static_cast<unsigned char>(crc);
        crcLen = 2;
    }
    int n = escapeInto(data, len, escape_, &lastSent_, out);
    // The end byte goes out as it is: a letter straight after ZDLE is what marks the end, so it
    // must not pass through escapeInto.
    out[n++] = ZDLE;
    out[n++] = static_cast<unsigned char>(end);
    lastSent_ = static_cast<unsigned char>(end);
    n += escapeInto(crcBytes, crcLen, escape_, &lastSent_, out + n);
    if (end == ZCRCW) out[n++] = XON;
    line_.Write(out, n);
    if (end == ZCRCW || end == ZCRCE) return line_.Flush();
    return !line_.Failed();
}

// Sends eight CANs where Raw and PollHeader look for five in a row.
void Link::SendCancel() {
    line_.DropOutput();
    static const unsigned char kCancel[] = {CAN, CAN, CAN, CAN, CAN, CAN, CAN, CAN,
                                            8,   8,   8,   8,   8,   8,   8,   8};
    line_.Write(kCancel, int(sizeof kCancel));
    line_.Flush();
}

// Gives the next byte that is not flow control, or a negative result. The first four CANs of a run
// are returned like other bytes, and cans_ outlives the call, so a cancel is found even when
// different callers read its parts. A skipped flow control byte starts the wait of ms anew.
int Link::Raw(int ms) {
    for (int flow = 0;;) {
        int c = line_.ReadByte(ms);
        if (c < 0) return c;
        if (c == CAN) {
            if (++cans_ >= 5) {
                cans_ = 0;
                return Z_CANCELLED;
            }
        } else {
            cans_ = 0;
        }
        // Flow control bytes are always escaped in frames: bare ones are the line's.
        if ((c & 0x7f) == XON || (c & 0x7f) == XOFF) {
            if (++flow > 4096) return Z_ERROR; // a flood, not flow control
            continue;
        }
        return c;
    }
}

int Link::Escaped(int ms) {
    int c = Raw(ms);
    if (c != ZDLE) return c;
    // Several CANs in a row may be the start of a cancel: Raw counts them.
    do {
        c = Raw(ms);
        if (c < 0) return c;
    } while (c == ZDLE);
    switch (c) {
    case ZCRCE:
    case ZCRCG:
    case ZCRCQ:
    case ZCRCW:
        return c | kFrameEnd;
    case ZRUB0:
        return 0x7f;
    case ZRUB1:
        return 0xff;
    default:
        // Accepts 0x40-0x5f and 0xc0-0xdf, the images of control bytes: 0x51 becomes XON (0x11).
        // What remains after ZDLE is a damaged escape.
        return (c & 0x60) == 0x40 ? (c ^ 0x40) : Z_ERROR;
    }
}

int Link::HexByte(int ms) {
    int v = 0;
    for (int i = 0; i < 2; ++i) {
        int c = Raw(ms);
        if (c < 0) return c;
        c &= 0x7f;
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            return Z_ERROR;
        v = v << 4 | d;
    }
    return v;
}

// Expects what follows ZHEX: type, four field bytes, then the CRC with its high byte first. The
// fields in h are written after the CRC has matched, so a bad header leaves them alone.
int Link::ReadHexHeader(Header* h) {
    unsigned char raw[7];
    for (unsigned char& b : raw) {
        int c = HexByte(kByteWaitMs);
        if (c < 0) return c;
        b = static_cast<unsigned char>(c);
    }
    uint16_t crc = 0;
    for (int i = 0; i < 5; ++i)
        crc = Crc16(crc, raw[i]);
    if (crc != uint16_t(raw[5] << 8 | raw[6])) return Z_ERROR;
    // The CR LF after it; anything else belongs to what follows.
    for (int i = 0; i < 2; ++i) {
        // A time-out here does not spoil the header, whose CRC has already matched.
        int c = line_.ReadByte(200);
        if (c < 0) break;
        if ((c & 0x7f) != '\r' && (c & 0x7f) != '\n') {
            line_.Unread();
            break;
        }
    }
    for (int i = 0; i < 4; ++i)
        h->b[i] = raw[i + 1];
    return raw[0];
}

int Link::ReadBinHeader(Header* h, bool crc32) {
    unsigned char raw[9];
    int n = crc32 ? 9 : 7;
    for (int i = 0; i < n; ++i) {
        int c = Escaped(kByteWaitMs);
        if (c < 0) return c;
        // An end mark has no place in a header, and the cast below would turn it into a plain
        // letter.
        if (c & kFrameEnd) return Z_ERROR;
        raw[i] = static_cast<unsigned char>(c);
    }
    if (crc32) {
        uint32_t crc = 0xffffffffu;
        for (int i = 0; i < 5; ++i)
            crc = Crc32(crc, raw[i]);
        uint32_t got = uint32_t(raw[5]) | uint32_t(raw[6]) << 8 | uint32_t(raw[7]) << 16 |
                       uint32_t(raw[8]) << 24;
        if (~crc != got) return Z_ERROR;
    } else {
        uint16_t crc = 0;
        for (int i = 0; i < 5; ++i)
            crc = Crc16(crc, raw[i]);
        if (crc != uint16_t(raw[5] << 8 | raw[6])) return Z_ERROR;
    }
    // Set after the CRC check, so a damaged header does not change how ReadData works; hex headers
    // leave it alone too.
    rx32_ = crc32;
    for (int i = 0; i < 4; ++i)
        h->b[i] = raw[i + 1];
    return raw[0];
}

// Hunts for ZPAD, ZDLE and a format letter in direct succession and drops what does not fit;
// repeated ZPADs do no harm.
int Link::ReadHeader(int ms, Header* h) {
    long end = ElapsedTime() + ms;
    bool pad = false; // the byte before was ZPAD
    for (long seen = 0;; ++seen) {
        // A far end that talks on without a header neither holds us past
        // the time-out nor keeps the idle function from running.
        if ((seen & 255) == 255 && line_.Idle() == LINE_GAVE_UP) return Z_GAVE_UP;
        long left = end - ElapsedTime();
        if (left <= 0) return Z_TIMEOUT;
        int c = Raw(int(left));
        if (c < 0) return c;
        if ((c & 0x7f) == ZPAD) {
            pad = true;
            continue;
        }
        if (!pad || c != ZDLE) {
            pad = false;
            continue;
        }
        pad = false;
        c = Raw(int(std::min(left, long(kByteWaitMs))));
        int type;
        if (c == ZHEX)
            type = ReadHexHeader(h);
        else if (c == ZBIN)
            type = ReadBinHeader(h, false);
        else if (c == ZBIN32)
            type = ReadBinHeader(h, true);
        else if (c < 0)
            return c;
        else
            continue;
        // A header cut short by silence is a bad one.
        return type == Z_TIMEOUT ? Z_ERROR : type;
    }
}

// Alternates between a fast copy of buffered plain bytes and Escaped for one byte at a time. The
// data counts once an end byte is returned; after an error, len tells how much was stored without
// a CRC check.
int Link::ReadData(unsigned char* buf, int max, int* len, int ms) {
    *len = 0;
    uint32_t crc32 = 0xffffffffu;
    uint16_t crc16 = 0;
    for (;;) {
        // Plain bytes straight from the line's buffer.
        int have = 0;
        const unsigned char* in = line_.Buffered(&have);
        int plain = 0;
        int room = max - *len;
        while (plain < have && plain < room && !special_[in[plain]])
            ++plain;
        if (plain > 0) {
            unsigned char* to = buf + *len;
            if (rx32_) {
                for (int i = 0; i < plain; ++i)
                    crc32 = Crc32(crc32, to[i] = in[i]);
            } else {
                for (int i = 0; i < plain; ++i)
                    crc16 = Crc16(crc16, to[i] = in[i]);
            }
            *len += plain;
            // Takes just the copied bytes, so the special byte that stopped the scan is still
            // there for Escaped.
            line_.Take(plain);
            // Raw did not see these bytes, so the run of CANs they break has to be reset here.
            cans_ = 0;
            if (plain < have || *len >= max) {
                // Stopped at a special byte or a full buffer: the slow path decides.
            } else {
                continue;
            }
        }
        int c = Escaped(ms);
        if (c < 0) return c;
        if (c & kFrameEnd) {
            int end = c & 0xff;
            int n = rx32_ ? 4 : 2;
            unsigned char got[4];
            for (int i = 0; i < n; ++i) {
                int b = Escaped(ms);
                if (b < 0) return b;
                if (b & kFrameEnd) return Z_ERROR;
                got[i] = static_cast<unsigned char>(b);
            }
            if (rx32_) {
                uint32_t want = ~Crc32(crc32, static_cast<unsigned char>(end));
                uint32_t have = uint32_t(got[0]) | uint32_t(got[1]) << 8 | uint32_t(got[2]) << 16 |
                                uint32_t(got[3]) << 24;
                if (want != have) return Z_ERROR;
            } else {
                uint16_t want = Crc16(crc16, static_cast<unsigned char>(end));
                if (want != uint16_t(got[0] << 8 | got[1])) return Z_ERROR;
            }
            return end;
        }
        // Comes after the test for an end mark, so a subpacket of exactly max bytes is accepted:
        // with max 1024, the 1025th data byte gives Z_TOO_LONG.
        if (*len >= max) return Z_TOO_LONG;
        buf[(*len)++] = static_cast<unsigned char>(c);
        if (rx32_)
            crc32 = Crc32(crc32, static_cast<unsigned char>(c));
        else
            crc16 = Crc16(crc16, static_cast<unsigned char>(c));
    }
}

// Looks through at most 4096 bytes that have already arrived. CANs add to the count Raw uses, so a
// cancel split over two polls is still found.
int Link::PollHeader(Header* h) {
    for (int looked = 0; looked < 4096; ++looked) {
        int c = line_.ReadByteNow();
        if (c < 0) return Z_TIMEOUT;
        if (c == CAN) {
            if (++cans_ >= 5) {
                cans_ = 0;
                return Z_CANCELLED;
            }
            continue;
        }
        cans_ = 0;
        if ((c & 0x7f) == ZPAD) {
            // ReadHeader must see the ZPAD itself, so it is put back; from here on the call can
            // wait.
            line_.Unread();
            return ReadHeader(3000, h);
        }
    }
    return Z_TIMEOUT;
}

} // namespace zm
