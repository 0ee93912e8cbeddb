// Kermit packets: framing, block checks, the send-init parameters and the
// prefixed data encoding. Nothing here touches a line, so the parser can be
// fed anything (and fuzzed).
#pragma once
#include <cstddef>
#include <string>

constexpr unsigned char KERMIT_MARK = 1;      // SOH starts every packet
constexpr int KERMIT_MAX_LONG = 9024;         // 95 * 95 - 1, the largest extended length
constexpr int KERMIT_MAX_NORMAL = 94;         // the largest LEN of a normal packet
constexpr int KERMIT_MAX_READ = 95 * 95 + 95; // the longest extended length read

inline char KermitToChar(int x) {
    return char(x + 32);
}
inline int KermitUnChar(unsigned char c) {
    return int(c) - 32;
}
inline unsigned char KermitCtl(unsigned char c) {
    return c ^ 64;
}

// Capability bits of the first CAPAS byte.
enum : int {
    KERMIT_CAP_MORE = 1, // another CAPAS byte follows
    KERMIT_CAP_LONG = 2,
    KERMIT_CAP_WINDOWS = 4,
    KERMIT_CAP_ATTRIBUTES = 8,
};

// One side's send-init fields (an S packet or the Y that answers it).
struct KermitParams {
    int maxl = 80; // longest normal packet this side takes
    int time = 5;  // seconds the other side should wait for this one
    int npad = 0;  // padding before each packet
    unsigned char padc = 0;
    unsigned char eol = 13;
    unsigned char qctl = '#';
    unsigned char qbin = 'N'; // 'Y', 'N' or the prefix itself
    int chkt = 1;
    unsigned char rept = ' '; // ' ': no repeat counts
    int capas = 0;
    int window = 1;
    int maxlx = 0; // longest extended length this side takes, 0: none
};

// What both sides agreed on.
struct KermitLink {
    int chkt = 1;
    unsigned char sendQctl = '#'; // each side names the prefix it sends
    unsigned char recvQctl = '#';
    unsigned char qbin = 0; // 0: no 8th-bit prefixing
    unsigned char rept = 0; // 0: no repeat counts
    bool attributes = false;
    int window = 1;    // packets the sender may have out at once
    int sendData = 90; // data characters per packet we send
    int timeoutMs = 5000;
    int npad = 0;
    unsigned char padc = 0;
    unsigned char eol = 13;
};

// The S data for ours; the answer data when ours answers theirs.
std::string KermitParamsData(const KermitParams& p);
// Missing fields keep their defaults; out-of-range ones are clamped.
KermitParams KermitParseParams(const std::string& data);
// Agreement of the two sides; mine is what this end sent.
KermitLink KermitNegotiate(const KermitParams& mine, const KermitParams& theirs);

int KermitCheckLength(int chkt);
// The block check of text (the packet from LEN through the data).
std::string KermitBlockCheck(const char* text, size_t length, int chkt);

// A whole packet, from the mark to the end-of-line character.
std::string KermitBuildPacket(int seq, char type, const std::string& data, int chkt,
                              unsigned char eol);

struct KermitPacket {
    int seq = 0;
    char type = 0;
    std::string data; // still encoded
};

// Collects one packet frame at a time from the bytes of the line.
struct KermitReader {
    enum : int { NEED_MORE, FRAME, BAD_FRAME };
    // One byte; FRAME when a frame is complete (then check it with
    // KermitTakeFrame), BAD_FRAME when the header was broken.
    int Feed(unsigned char c);

    int state = 0;
    std::string body; // LEN through the check
    size_t want = 0;  // body bytes still to come
    bool extended = false;
};

// The frame last collected by reader, checked with chkt; false when the
// check fails or the lengths do not fit it. S, I, E and N packets are also
// accepted with the single-character check, which is what the first
// exchange uses before any agreement.
bool KermitTakeFrame(const KermitReader& reader, int chkt, KermitPacket* out);

// Encodes bytes [0, n) into at most room characters; stops before the unit
// that would not fit. The bytes taken go to *used.
std::string KermitEncode(const unsigned char* bytes, size_t n, size_t room, const KermitLink& link,
                         size_t* used);
// Decodes data; false when a prefix is cut short or a repeat count is not
// 1 to 94. The output grows by at most 94 bytes per input character.
bool KermitDecode(const std::string& data, const KermitLink& link, std::string* out);
