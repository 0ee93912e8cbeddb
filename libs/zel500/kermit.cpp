// Kermit send and receive over a port, one packet in flight (window 1):
// long packets, block check 3 when the far end takes it, control and
// 8th-bit prefixing, repeat counts, the size attribute, and text files
// with CR LF line ends on the wire.
#include "libs/zel500/kermit_packet.h"
#include "libs/zel500/kermit_session.h"
#include "libs/zel500/xfer.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

constexpr size_t kReadChunk = 16384;

// Our side of the send-init exchange.
KermitParams ourParams() {
    KermitParams p;
    p.maxl = KERMIT_MAX_NORMAL;
    p.time = 5;
    p.qbin = 'Y'; // an 8-bit line: prefix only if the far end needs it
    p.chkt = 3;
    p.rept = '~';
    p.capas = KERMIT_CAP_LONG | KERMIT_CAP_ATTRIBUTES;
    p.window = 1;
    p.maxlx = KERMIT_MAX_LONG;
    return p;
}

void copyName(char (&to)[260], const std::string& from) {
    std::snprintf(to, sizeof to, "%s", from.c_str());
}

// Sends one packet and waits for its acknowledgement; the Y's data goes to
// *reply. 0, or a negative result.
int exchange(KermitSession& s, char type, const std::string& data, std::string* reply = nullptr) {
    KermitSendPacket(s, s.seq, type, data);
    int retries = 0;
    long deadline = ElapsedTime() + s.link.timeoutMs;
    for (;;) {
        KermitPacket p;
        int r = KermitReadPacket(s, deadline, &p);
        if (r == PORT_GAVE_UP) return KermitSendError(s, "Cancelled by the user", XFER_GAVE_UP);
        if (r < 0) return KermitLineResult(r);
        int next = (s.seq + 1) & 63;
        bool acked = r == KERMIT_GOT &&
                     ((p.type == 'Y' && p.seq == s.seq) || (p.type == 'N' && p.seq == next));
        if (acked) {
            if (reply) *reply = p.type == 'Y' ? p.data : std::string();
            s.seq = next;
            return 0;
        }
        if (r == KERMIT_GOT && p.type == 'E') return KermitFarEndStopped(s, p);
        if (r == KERMIT_GOT && !(p.type == 'N' && p.seq == s.seq)) continue; // a stale answer
        if (++retries > KERMIT_MAX_RETRIES) {
            KermitSay(s, "Kermit: no answer from the far end, giving up");
            return KermitSendError(s, "Too many retries", XFER_PROTOCOL_ERROR);
        }
        s.state.errors++;
        KermitSendRaw(s, s.lastSent);
        deadline = ElapsedTime() + s.link.timeoutMs;
    }
}

std::string baseName(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string attributes(long size, bool text) {
    std::string digits = std::to_string(size), kb = std::to_string((size + 1023) / 1024);
    std::string type = text ? "A" : "B8";
    std::string a;
    a += '!';
    a += KermitToChar(int(kb.size()));
    a += kb;
    a += '"';
    a += KermitToChar(int(type.size()));
    a += type;
    a += '1';
    a += KermitToChar(int(digits.size()));
    a += digits;
    return a;
}

// The file's bytes as they go on the wire, read ahead in chunks.
struct WireSource {
    FILE* file = nullptr;
    bool text = false;
    std::string wire;
    size_t pos = 0;
    bool failed = false;

    // Keeps at least want bytes ready unless the file ends first.
    void Fill(size_t want) {
        if (wire.size() - pos >= want || !file) return;
        wire.erase(0, pos);
        pos = 0;
        unsigned char chunk[kReadChunk];
        while (wire.size() < want) {
            size_t n = std::fread(chunk, 1, sizeof chunk, file);
            for (size_t i = 0; i < n; ++i) {
                if (text && chunk[i] == '\n') wire.push_back('\r');
                wire.push_back(char(chunk[i]));
            }
            if (n < sizeof chunk) {
                failed = std::ferror(file) != 0;
                file = nullptr; // the end: nothing more to read
                return;
            }
        }
    }
};

// Sends the D packets of one file and its Z; the reply to a D may cancel
// the file (X) or the batch (Z), which sets *stopBatch.
int sendData(KermitSession& s, WireSource& source, bool* stopBatch) {
    for (;;) {
        source.Fill(size_t(s.link.sendData) + 8);
        if (source.failed) return KermitSendError(s, "Cannot read the file", XFER_FILE_ERROR);
        if (source.pos >= source.wire.size()) break;
        size_t used = 0;
        const auto* bytes = reinterpret_cast<const unsigned char*>(source.wire.data());
        std::string data = KermitEncode(bytes + source.pos, source.wire.size() - source.pos,
                                        size_t(s.link.sendData), s.link, &used);
        long fileBytes = long(used);
        if (source.text)
            for (size_t i = source.pos; i < source.pos + used; ++i)
                if (source.wire[i] == '\n') --fileBytes; // the CR we added
        source.pos += used;
        std::string reply;
        int r = exchange(s, 'D', data, &reply);
        if (r < 0) return r;
        s.state.block++;
        s.state.bytes += fileBytes;
        s.state.blockSize = int(data.size());
        if (KermitReportProgress(s) < 0)
            return KermitSendError(s, "Cancelled by the user", XFER_ABORTED);
        if (!reply.empty() && (reply[0] == 'X' || reply[0] == 'Z')) {
            *stopBatch = reply[0] == 'Z';
            KermitSay(s, "Kermit: the far end skipped " + std::string(s.state.fileName));
            return exchange(s, 'Z', "D");
        }
    }
    return exchange(s, 'Z', "");
}

int sendFile(KermitSession& s, const std::string& path, bool* stopBatch) {
    FILE* f = std::fopen(path.c_str(), "rb");
    struct stat st {};
    if (!f || fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode)) {
        if (f) std::fclose(f);
        KermitSay(s, "Kermit: cannot open " + path);
        return XFER_FILE_ERROR;
    }
    std::string name = baseName(path);
    copyName(s.state.fileName, name);
    s.state.block = 0;
    s.state.bytes = 0;
    s.state.fileSize = long(st.st_size);
    s.state.blockSize = s.link.sendData;
    KermitSay(s, "Kermit: sending " + name);
    size_t used = 0;
    std::string encodedName = KermitEncode(reinterpret_cast<const unsigned char*>(name.data()),
                                           name.size(), size_t(s.link.sendData), s.link, &used);
    int r = KermitReportProgress(s) < 0 ? KermitSendError(s, "Cancelled by the user", XFER_ABORTED)
                                        : exchange(s, 'F', encodedName);
    std::string reply;
    if (r == 0 && s.link.attributes)
        r = exchange(s, 'A', attributes(s.state.fileSize, s.text), &reply);
    if (r == 0 && !reply.empty() && reply[0] == 'N') {
        KermitSay(s, "Kermit: the far end refused " + name);
        r = exchange(s, 'Z', "D");
    } else if (r == 0) {
        WireSource source;
        source.file = f;
        source.text = s.text;
        r = sendData(s, source, stopBatch);
        if (r == 0)
            KermitSay(s, "Kermit: sent " + name + " (" + std::to_string(s.state.bytes) + " bytes)");
    }
    std::fclose(f);
    return r;
}

std::vector<std::string> splitList(const char* fileList) {
    std::vector<std::string> files;
    std::string item;
    for (const char* p = fileList; p && *p; ++p) {
        if (*p == ' ' || *p == '\t') {
            if (!item.empty()) files.push_back(item);
            item.clear();
        } else {
            item += *p;
        }
    }
    if (!item.empty()) files.push_back(item);
    return files;
}

void startSession(KermitSession& s, XferLine* line, SerialPort* port, XferMessageFunction message,
                  XferProgressFunction progress, int mode) {
    s.line = line;
    s.message = message;
    s.progress = progress;
    s.text = mode == XFER_KERMIT_TEXT;
    s.state.protocol = XFER_PROTOCOL_KERMIT;
    s.state.port = port;
}

} // namespace

int KermitSendWithOptions(SerialPort* port, const char* fileList, XferMessageFunction message,
                          XferProgressFunction progress, int mode, int /*reserved*/) {
    if (!port) return XFER_LINE_FAILED;
    std::vector<std::string> files = splitList(fileList);
    if (files.empty()) return 0;
    XferLine line(port);
    KermitSession s;
    startSession(s, &line, port, message, progress, mode);
    KermitParams mine = ourParams();
    std::string reply;
    int r = exchange(s, 'S', KermitParamsData(mine), &reply);
    if (r < 0) return r;
    s.link = KermitNegotiate(mine, KermitParseParams(reply));
    int result = 0;
    bool stopBatch = false;
    for (const std::string& path : files) {
        if (stopBatch) break;
        r = sendFile(s, path, &stopBatch);
        if (r == XFER_FILE_ERROR && !s.sentError) {
            result = r; // the others still go
            continue;
        }
        if (r < 0) return r;
    }
    r = exchange(s, 'B', "");
    return r < 0 ? r : result;
}

int KermitReceiveWithOptions(SerialPort* port, XferMessageFunction message,
                             XferProgressFunction progress, int mode, int /*reserved*/) {
    if (!port) return XFER_LINE_FAILED;
    XferLine line(port);
    KermitSession s;
    startSession(s, &line, port, message, progress, mode);
    return KermitReceiveFiles(s, ourParams());
}
