/*
 * Turns bytes into Kermit packets and back. KermitNegotiate merges the parsed parameters of both
 * sides into the KermitLink that encoder and decoder follow. Going out, KermitEncode fills a data
 * field and KermitBuildPacket wraps it; coming in, KermitReader::Feed gathers a frame,
 * KermitTakeFrame checks it and KermitDecode undoes the prefixes. A collected frame lives in the
 * reader's body, so it has to be taken before the next mark is fed, which clears it.
 */
#include "libs/zel500/kermit_packet.h"

#include <algorithm>

namespace {

// A printable character that may serve as a prefix.
bool isPrefix(unsigned char c) {
    return (c >= 33 && c <= 62) || (c >= 96 && c <= 126);
}

// Reads the numeric field at position i. A missing byte and one outside 0 to 94 both give the
// fallback, so short data still yields usable values: '~' is 94, while DEL would be 95 and is
// refused.
int unCharAt(const std::string& data, size_t i, int fallback) {
    if (i >= data.size()) return fallback;
    int v = KermitUnChar(static_cast<unsigned char>(data[i]));
    return v < 0 || v > 94 ? fallback : v;
}

unsigned sumOf(const char* text, size_t length) {
    unsigned s = 0;
    for (size_t i = 0; i < length; ++i)
        s += static_cast<unsigned char>(text[i]);
    return s;
}

// Folds bits 6 and 7 of the sum into the low six, so they still count in a one-character check. A
// sum of 197 has 3 in those bits: 197 + 3 = 200, whose low six bits are 8, sent as '('.
char singleCheck(unsigned s) {
    return KermitToChar(int((s + ((s & 0xC0) >> 6)) & 0x3F));
}

// CRC-CCITT over the bits as they go out (least significant first), start 0.
unsigned crcOf(const char* text, size_t length) {
    unsigned crc = 0;
    for (size_t i = 0; i < length; ++i) {
        crc ^= static_cast<unsigned char>(text[i]);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? (crc >> 1) ^ 0x8408 : crc >> 1;
    }
    return crc & 0xFFFF;
}

// One byte as it goes into a data field, prefixes first.
void encodeByte(unsigned char b, const KermitLink& link, std::string* out) {
    if (link.qbin && (b & 0x80)) {
        out->push_back(char(link.qbin));
        b &= 0x7F;
    }
    unsigned char low = b & 0x7F;
    if (low < 32 || low == 127) {
        out->push_back(char(link.sendQctl));
        b = KermitCtl(b);
    } else if (low == link.sendQctl || (link.qbin && low == link.qbin) ||
               (link.rept && low == link.rept)) {
        // A prefix character that is itself data is marked but not changed, unlike a control
        // character.
        out->push_back(char(link.sendQctl));
    }
    out->push_back(char(b));
}

} // namespace

std::string KermitParamsData(const KermitParams& p) {
    std::string d;
    d += KermitToChar(std::clamp(p.maxl, 10, KERMIT_MAX_NORMAL));
    d += KermitToChar(std::clamp(p.time, 0, 94));
    d += KermitToChar(std::clamp(p.npad, 0, 94));
    d += char(KermitCtl(p.padc));
    d += KermitToChar(p.eol & 0x1F);
    d += char(p.qctl);
    d += char(p.qbin);
    d += char('0' + std::clamp(p.chkt, 1, 3));
    d += char(p.rept);
    // The more bit is cleared because just one CAPAS byte is written; with it set, the other side
    // would take the window byte for another one.
    d += KermitToChar(p.capas & ~KERMIT_CAP_MORE & 0x3F);
    d += KermitToChar(std::clamp(p.window, 1, 31));
    if (p.capas & KERMIT_CAP_LONG) {
        int lx = std::clamp(p.maxlx, 0, KERMIT_MAX_LONG);
        // Two base-95 digits: 9024 is 94 and 94, 500 is 5 and 25.
        d += KermitToChar(lx / 95);
        d += KermitToChar(lx % 95);
    }
    return d;
}

KermitParams KermitParseParams(const std::string& data) {
    KermitParams p;
    int maxl = unCharAt(data, 0, 80);
    p.maxl = maxl < 10 ? 80 : maxl;
    p.time = unCharAt(data, 1, 5);
    p.npad = unCharAt(data, 2, 0);
    p.padc = data.size() > 3 ? KermitCtl(static_cast<unsigned char>(data[3])) : 0;
    int eol = unCharAt(data, 4, 13);
    p.eol = (eol > 0 && eol < 32) ? static_cast<unsigned char>(eol) : 13;
    p.qctl = data.size() > 5 && isPrefix(static_cast<unsigned char>(data[5]))
                 ? static_cast<unsigned char>(data[5])
                 : '#';
    p.qbin = data.size() > 6 ? static_cast<unsigned char>(data[6]) : 'N';
    char chkt = data.size() > 7 ? data[7] : '1';
    p.chkt = (chkt >= '1' && chkt <= '3') ? chkt - '0' : 1;
    p.rept = data.size() > 8 ? static_cast<unsigned char>(data[8]) : ' ';
    size_t i = 9;
    p.capas = unCharAt(data, i, 0);
    // Further CAPAS bytes carry nothing this end uses.
    while (i < data.size() && (unCharAt(data, i, 0) & KERMIT_CAP_MORE))
        ++i;
    // The loop stops on the last CAPAS byte; the window is the byte after it, at index 10 when
    // there is just one.
    ++i;
    p.window = std::clamp(unCharAt(data, i, 1), 1, 31);
    if (p.capas & KERMIT_CAP_LONG) {
        if (i + 2 < data.size())
            p.maxlx =
                std::min(unCharAt(data, i + 1, 0) * 95 + unCharAt(data, i + 2, 0), KERMIT_MAX_LONG);
        else
            p.maxlx = 500; // the length a long-packet Kermit takes when it names none
    }
    return p;
}

KermitLink KermitNegotiate(const KermitParams& mine, const KermitParams& theirs) {
    KermitLink link;
    link.chkt = mine.chkt == theirs.chkt ? mine.chkt : 1;
    link.sendQctl = isPrefix(mine.qctl) ? mine.qctl : '#';
    link.recvQctl = isPrefix(theirs.qctl) ? theirs.qctl : '#';
    // One side has to name a real prefix and the other has to agree, by 'Y' or by naming the same
    // one. 'Y' and 'N' are outside the range of isPrefix, so 'Y' on both sides leaves prefixing
    // off.
    if (isPrefix(mine.qbin) && (theirs.qbin == 'Y' || theirs.qbin == mine.qbin))
        link.qbin = mine.qbin;
    else if (isPrefix(theirs.qbin) && mine.qbin == 'Y')
        link.qbin = theirs.qbin;
    // A character with two meanings could not be decoded, so a clash turns 8th-bit prefixing off.
    // This has to precede the choice of the repeat prefix, which is compared with the final qbin.
    if (link.qbin == link.sendQctl || link.qbin == link.recvQctl) link.qbin = 0;
    if (mine.rept == theirs.rept && isPrefix(mine.rept) && mine.rept != link.sendQctl &&
        mine.rept != link.recvQctl && mine.rept != link.qbin)
        link.rept = mine.rept;
    link.attributes = (mine.capas & theirs.capas & KERMIT_CAP_ATTRIBUTES) != 0;
    if (mine.capas & theirs.capas & KERMIT_CAP_WINDOWS)
        link.window = std::clamp(std::min(mine.window, theirs.window), 1, 31);
    // Check characters count against the other side's limit. With a maxl of 94 and a one-character
    // check, 94 - 2 - 1 leaves 91 for data, the 2 being sequence and type.
    int check = KermitCheckLength(link.chkt);
    if ((mine.capas & theirs.capas & KERMIT_CAP_LONG) && theirs.maxlx > KERMIT_MAX_NORMAL)
        // A few characters short of their limit: Kermits differ on whether
        // the header counts.
        link.sendData = std::min(theirs.maxlx, KERMIT_MAX_LONG) - check - 9;
    else
        link.sendData = theirs.maxl - 2 - check;
    link.sendData = std::max(link.sendData, 8);
    link.timeoutMs = std::clamp(theirs.time, 1, 15) * 1000;
    link.npad = theirs.npad;
    link.padc = theirs.padc;
    link.eol = theirs.eol;
    return link;
}

int KermitCheckLength(int chkt) {
    return chkt == 2 || chkt == 3 ? chkt : 1;
}

std::string KermitBlockCheck(const char* text, size_t length, int chkt) {
    if (chkt == 3) {
        unsigned crc = crcOf(text, length);
        // Sixteen bits split as 4, 6 and 6, so each part is printable once 32 is added.
        return {KermitToChar(int((crc >> 12) & 0x0F)), KermitToChar(int((crc >> 6) & 0x3F)),
                KermitToChar(int(crc & 0x3F))};
    }
    unsigned s = sumOf(text, length);
    if (chkt == 2) return {KermitToChar(int((s >> 6) & 0x3F)), KermitToChar(int(s & 0x3F))};
    return {singleCheck(s)};
}

std::string KermitBuildPacket(int seq, char type, const std::string& data, int chkt,
                              unsigned char eol) {
    int check = KermitCheckLength(chkt);
    std::string p(1, char(KERMIT_MARK));
    // LEN counts what follows it except the end-of-line. With a one-character check, 91 data
    // characters give 94 and still fit, while 92 need the extended form.
    size_t normalLen = 2 + data.size() + size_t(check);
    if (normalLen <= size_t(KERMIT_MAX_NORMAL)) {
        p += KermitToChar(int(normalLen));
        p += KermitToChar(seq & 63);
        p += type;
    } else {
        int lx = int(data.size()) + check; // callers keep this within 9024
        p += KermitToChar(0);
        p += KermitToChar(seq & 63);
        p += type;
        p += KermitToChar(lx / 95);
        p += KermitToChar(lx % 95);
        // Covers the five characters from LEN to the second length digit, so the reader can test
        // the extended length before collecting that many bytes.
        p += singleCheck(sumOf(p.data() + 1, 5));
    }
    p += data;
    p += KermitBlockCheck(p.data() + 1, p.size() - 1, chkt);
    p += char(eol);
    return p;
}

int KermitReader::Feed(unsigned char c) {
    // A mark restarts collection in any state, so a frame cut short does not swallow the next one.
    // KermitEncode never puts a bare mark into data, since it prefixes control characters.
    if (c == KERMIT_MARK) {
        state = 1;
        body.clear();
        return NEED_MORE;
    }
    switch (state) {
    case 1: {
        state = 0;
        int len = KermitUnChar(c);
        if (len < 0 || len > KERMIT_MAX_NORMAL) return BAD_FRAME;
        body.assign(1, char(c));
        if (len == 0) {
            extended = true;
            want = 5;
            state = 2;
            return NEED_MORE;
        }
        if (len < 3) return BAD_FRAME; // too short, or the extra-long form nobody here uses
        extended = false;
        want = size_t(len);
        state = 3;
        return NEED_MORE;
    }
    case 2: {
        body.push_back(char(c));
        if (--want) return NEED_MORE;
        state = 0;
        if (singleCheck(sumOf(body.data(), 5)) != body[5]) return BAD_FRAME;
        int x1 = KermitUnChar(static_cast<unsigned char>(body[3]));
        int x2 = KermitUnChar(static_cast<unsigned char>(body[4]));
        // DEL as a length digit: C-Kermit sends 9025 when offered 9024.
        if (x1 < 0 || x1 > 95 || x2 < 0 || x2 > 95) return BAD_FRAME;
        int lx = x1 * 95 + x2;
        // Zero must stop here: state 3 decrements want before testing it, so it would wrap to a
        // huge count. Two digits of 95 give 95 * 95 + 95 = 9120, exactly KERMIT_MAX_READ.
        if (lx < 1 || lx > KERMIT_MAX_READ) return BAD_FRAME;
        want = size_t(lx);
        state = 3;
        return NEED_MORE;
    }
    case 3:
        body.push_back(char(c));
        if (--want) return NEED_MORE;
        state = 0;
        return FRAME;
    default:
        return NEED_MORE; // between packets: end-of-line, padding, noise
    }
}

namespace {
bool takeWith(const KermitReader& r, int chkt, KermitPacket* out) {
    size_t header = r.extended ? 6 : 3;
    size_t check = size_t(KermitCheckLength(chkt));
    // Keeps the subtraction below from wrapping and ensures that sequence and type are present.
    if (r.body.size() < header + check) return false;
    size_t dataLen = r.body.size() - header - check;
    std::string want = KermitBlockCheck(r.body.data(), header + dataLen, chkt);
    if (r.body.compare(header + dataLen, check, want) != 0) return false;
    int seq = KermitUnChar(static_cast<unsigned char>(r.body[1]));
    char type = r.body[2];
    if (seq < 0 || seq > 63 || type < 'A' || type > 'Z') return false;
    out->seq = seq;
    out->type = type;
    out->data.assign(r.body, header, dataLen);
    return true;
}
} // namespace

bool KermitTakeFrame(const KermitReader& reader, int chkt, KermitPacket* out) {
    if (takeWith(reader, chkt, out)) return true;
    if (chkt == 1 || reader.body.size() < 3) return false;
    char type = reader.body[2];
    return (type == 'S' || type == 'I') && takeWith(reader, 1, out);
}

std::string KermitEncode(const unsigned char* bytes, size_t n, size_t room, const KermitLink& link,
                         size_t* used) {
    std::string out, unit;
    size_t i = 0;
    while (i < n) {
        size_t run = 1;
        if (link.rept)
            while (i + run < n && run < 94 && bytes[i + run] == bytes[i])
                ++run;
        unit.clear();
        // Prefix and count cost two characters, so a pair of plain bytes would grow from 2 to 3.
        // With '~' and '#' as prefixes, five NULs become "~%#@": '%' is the count 5 and '@' is
        // NUL.
        if (run >= 3) {
            unit.push_back(char(link.rept));
            unit.push_back(KermitToChar(int(run)));
        } else {
            run = 1;
        }
        encodeByte(bytes[i], link, &unit);
        // Breaks before i moves, so no prefix is parted from its character and *used is where the
        // next packet goes on.
        if (out.size() + unit.size() > room) break;
        out += unit;
        i += run;
    }
    *used = i;
    return out;
}

// Undoes the prefixes in the order KermitEncode writes them: repeat count, 8th bit, control.
// Output is appended as it goes, so what came before a broken prefix stays in *out even on false.
bool KermitDecode(const std::string& data, const KermitLink& link, std::string* out) {
    size_t i = 0, n = data.size();
    while (i < n) {
        unsigned char c = static_cast<unsigned char>(data[i++]);
        int count = 1;
        if (link.rept && c == link.rept) {
            if (i + 1 > n) return false;
            count = KermitUnChar(static_cast<unsigned char>(data[i++]));
            if (count < 1 || count > 94 || i >= n) return false;
            c = static_cast<unsigned char>(data[i++]);
        }
        unsigned char high = 0;
        if (link.qbin && c == link.qbin) {
            if (i >= n) return false;
            high = 0x80;
            c = static_cast<unsigned char>(data[i++]);
        }
        if (c == link.recvQctl) {
            if (i >= n) return false;
            c = static_cast<unsigned char>(data[i++]);
            unsigned char low = c & 0x7F;
            // Just '?' and 64 to 95 turn back into controls: "#M" is CR, while "##" stays '#'.
            if ((low >= 64 && low <= 95) || low == 63) c = KermitCtl(c);
        }
        out->append(size_t(count), char(c | high));
    }
    return true;
}
