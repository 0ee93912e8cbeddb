// Kermit send and receive over a port: sliding windows of up to 16 data
// packets, long packets, block check 3 when the far end takes it, control and
// 8th-bit prefixing, repeat counts, the size attribute, and text files
// with CR LF line ends on the wire.
#include "libs/zel500/kermit_packet.h"
#include "libs/zel500/kermit_session.h"
#include "libs/zel500/xfer.h"

#include <cstdio>
#include <cstring>
#include <deque>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

constexpr size_t kReadChunk = 16384;
constexpr int kWindow = 16; // packets either side may have out unanswered

// Our side of the send-init exchange.
KermitParams ourParams() {
    KermitParams p;
    p.maxl = KERMIT_MAX_NORMAL;
    p.time = 5;
    p.qbin = 'Y'; // an 8-bit line: prefix only if the far end needs it
    p.chkt = 3;
    p.rept = '~';
    p.capas = KERMIT_CAP_LONG | KERMIT_CAP_ATTRIBUTES | KERMIT_CAP_WINDOWS;
    p.window = kWindow;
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

// A D packet sent and not yet answered.
struct InFlight {
    int seq = 0;
    std::string packet;
    long fileBytes = 0;
    int dataSize = 0;
    bool acked = false;
    std::string reply;
};

// The next D packet from source, sent; false at the end of the file.
bool sendNext(KermitSession& s, WireSource& source, std::deque<InFlight>* out) {
    source.Fill(size_t(s.link.sendData) + 8);
    if (source.failed || source.pos >= source.wire.size()) return false;
    size_t used = 0;
    const auto* bytes = reinterpret_cast<const unsigned char*>(source.wire.data());
    std::string data = KermitEncode(bytes + source.pos, source.wire.size() - source.pos,
                                    size_t(s.link.sendData), s.link, &used);
    InFlight f;
    f.seq = s.seq;
    f.fileBytes = long(used);
    if (source.text)
        for (size_t i = source.pos; i < source.pos + used; ++i)
            if (source.wire[i] == '\n') --f.fileBytes; // the CR we added
    source.pos += used;
    f.dataSize = int(data.size());
    f.packet = KermitBuildPacket(s.seq, 'D', data, s.link.chkt, s.link.eol);
    KermitSendRaw(s, f.packet);
    out->push_back(std::move(f));
    s.seq = (s.seq + 1) & 63;
    return true;
}

// Sends the D packets of one file, up to a window of them unanswered, and
// its Z; an answer may cancel the file (X) or the batch (Z), which sets
// *stopBatch.
int sendData(KermitSession& s, WireSource& source, bool* stopBatch) {
    std::deque<InFlight> out;
    int retries = 0;
    char cancel = 0;
    long deadline = ElapsedTime() + s.link.timeoutMs;
    for (;;) {
        while (!cancel && int(out.size()) < s.link.window && sendNext(s, source, &out))
            deadline = ElapsedTime() + s.link.timeoutMs;
        if (source.failed) return KermitSendError(s, "Cannot read the file", XFER_FILE_ERROR);
        if (out.empty()) break;
        KermitPacket p;
        int r = KermitReadPacket(s, deadline, &p);
        if (r == PORT_GAVE_UP) return KermitSendError(s, "Cancelled by the user", XFER_GAVE_UP);
        if (r < 0) return KermitLineResult(r);
        if (r == KERMIT_GOT && p.type == 'E') return KermitFarEndStopped(s, p);
        size_t at = r == KERMIT_GOT ? size_t((p.seq - out.front().seq) & 63) : out.size();
        // With one packet out, a NAK for the next one answers it.
        if (r == KERMIT_GOT && p.type == 'N' && s.link.window == 1 && at == 1) {
            p.type = 'Y';
            p.data.clear();
            at = 0;
        }
        if (r == KERMIT_GOT && p.type == 'Y' && at < out.size()) {
            out[at].acked = true;
            out[at].reply = p.data;
            retries = 0;
            deadline = ElapsedTime() + s.link.timeoutMs;
            while (!out.empty() && out.front().acked) {
                const InFlight& f = out.front();
                s.state.block++;
                s.state.bytes += f.fileBytes;
                s.state.blockSize = f.dataSize;
                if (!f.reply.empty() && (f.reply[0] == 'X' || f.reply[0] == 'Z'))
                    cancel = f.reply[0];
                out.pop_front();
                if (KermitReportProgress(s) < 0)
                    return KermitSendError(s, "Cancelled by the user", XFER_ABORTED);
            }
            continue;
        }
        if (r == KERMIT_GOT && !(p.type == 'N' && at < out.size())) continue; // stale
        if (++retries > KERMIT_MAX_RETRIES) {
            KermitSay(s, "Kermit: no answer from the far end, giving up");
            return KermitSendError(s, "Too many retries", XFER_PROTOCOL_ERROR);
        }
        s.state.errors++;
        // The packet asked for, or after silence the oldest unanswered one.
        if (at >= out.size()) at = 0; // the front is never one answered
        KermitSendRaw(s, out[at].packet);
        deadline = ElapsedTime() + s.link.timeoutMs;
    }
    if (cancel) {
        *stopBatch = cancel == 'Z';
        KermitSay(s, "Kermit: the far end skipped " + std::string(s.state.fileName));
        return exchange(s, 'Z', "D");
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
