// Kermit receive: the far end's S, F, A, D, Z and B packets, each answered
// once; a repeat of the last packet gets the same answer again.
#include "libs/zel500/kermit_session.h"
#include "libs/zel500/xfer_line.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

namespace {

// The file being received.
struct Incoming {
    FILE* file = nullptr;
    bool pendingCr = false; // text: a CR that may be the first half of CR LF
    bool gotData = false;
    bool failed = false;
};

bool putByte(Incoming& in, char c) {
    if (std::fputc(static_cast<unsigned char>(c), in.file) == EOF) in.failed = true;
    return !in.failed;
}

// Writes received bytes; in text mode CR LF becomes LF.
bool writeBytes(Incoming& in, bool text, const std::string& bytes) {
    if (!text) {
        if (std::fwrite(bytes.data(), 1, bytes.size(), in.file) != bytes.size()) in.failed = true;
        return !in.failed;
    }
    for (char c : bytes) {
        if (in.pendingCr && c != '\n') putByte(in, '\r');
        in.pendingCr = c == '\r';
        if (!in.pendingCr) putByte(in, c);
    }
    return !in.failed;
}

bool closeFile(Incoming& in) {
    if (!in.file) return true;
    if (in.pendingCr) putByte(in, '\r');
    if (std::fclose(in.file) != 0) in.failed = true;
    in.file = nullptr;
    in.pendingCr = false;
    bool ok = !in.failed;
    in.failed = false;
    return ok;
}

// The far end's name as one plain file name: directory parts, control
// bytes and DEL go; empty when nothing usable is left.
std::string plainName(const std::string& raw) {
    size_t cut = raw.find_last_of("/\\");
    std::string base = cut == std::string::npos ? raw : raw.substr(cut + 1);
    std::string name;
    for (char c : base)
        if (static_cast<unsigned char>(c) >= 32 && c != 127) name += c;
    if (name == "." || name == "..") name.clear();
    if (name.size() > 255) name.resize(255);
    // Kermit's common form is upper case (C-Kermit sends names so by
    // default); a name with no small letters is taken back to lower case.
    bool small = false;
    for (char c : name)
        small = small || (c >= 'a' && c <= 'z');
    if (!small)
        for (char& c : name)
            if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return name;
}

// The size attribute ('1' in bytes, else '!' in K); 0 when none.
long sizeAttribute(const std::string& data) {
    long bytes = 0, kilobytes = 0;
    for (size_t i = 0; i + 1 < data.size();) {
        char tag = data[i];
        int len = KermitUnChar(static_cast<unsigned char>(data[i + 1]));
        if (len < 0 || i + 2 + size_t(len) > data.size()) break;
        std::string value = data.substr(i + 2, size_t(len));
        long number = 0;
        for (char c : value) {
            if (c < '0' || c > '9') break;
            if (number < 100000000000000L) number = number * 10 + (c - '0');
        }
        if (tag == '1') bytes = number;
        if (tag == '!') kilobytes = number;
        i += 2 + size_t(len);
    }
    if (bytes) return bytes;
    return kilobytes > 0 && kilobytes < 100000000000L ? kilobytes * 1024 : 0;
}

struct Receiver {
    KermitSession& s;
    KermitParams mine;
    Incoming in;
    bool started = false;
    bool done = false;

    void Ack(int seq, const std::string& data = "") { KermitSendPacket(s, seq, 'Y', data); }

    int Fail(const char* why, int result) {
        closeFile(in);
        return KermitSendError(s, why, result);
    }

    int OnSendInit(const KermitPacket& p) {
        KermitParams theirs = KermitParseParams(p.data);
        mine.chkt = theirs.chkt;
        // The answer to S always carries the single-character check.
        KermitSendPacket(s, p.seq, 'Y', KermitParamsData(mine), 1);
        s.link = KermitNegotiate(mine, theirs);
        started = true;
        return 0;
    }

    int OnFileHeader(const KermitPacket& p) {
        std::string raw;
        if (!KermitDecode(p.data, s.link, &raw))
            return Fail("Bad file header", XFER_PROTOCOL_ERROR);
        std::string name = plainName(raw);
        if (name.empty()) {
            KermitSay(s, "Kermit: refused a file name from the far end");
            return Fail("Refused file name", XFER_FILE_ERROR);
        }
        char local[260];
        std::snprintf(local, sizeof local, "%s", name.c_str());
        std::snprintf(s.state.fileName, sizeof s.state.fileName, "%s", name.c_str());
        s.state.block = 0;
        s.state.bytes = 0;
        s.state.fileSize = 0;
        in.file = XferOpenReceivedFile(&s.state, local, 0);
        if (!in.file) {
            KermitSay(s, "Kermit: cannot create " + name);
            return Fail("Cannot create the file", XFER_FILE_ERROR);
        }
        in.gotData = false;
        KermitSay(s, "Kermit: receiving " + name);
        Ack(p.seq);
        return 0;
    }

    int OnAttributes(const KermitPacket& p) {
        s.state.fileSize = sizeAttribute(p.data);
        if (KermitReportProgress(s) < 0) return Fail("Cancelled by the user", XFER_ABORTED);
        Ack(p.seq, "Y");
        return 0;
    }

    int OnData(const KermitPacket& p) {
        std::string bytes;
        if (!KermitDecode(p.data, s.link, &bytes)) return 1; // damaged: ask again
        if (!writeBytes(in, s.text, bytes)) {
            KermitSay(s, "Kermit: cannot write " + std::string(s.state.fileName));
            return Fail("Cannot write the file", XFER_FILE_ERROR);
        }
        in.gotData = true;
        s.state.block++;
        s.state.bytes += long(bytes.size());
        s.state.blockSize = int(p.data.size());
        if (KermitReportProgress(s) < 0) return Fail("Cancelled by the user", XFER_ABORTED);
        Ack(p.seq);
        return 0;
    }

    int OnEndOfFile(const KermitPacket& p) {
        std::string name = s.state.fileName;
        if (!closeFile(in)) {
            KermitSay(s, "Kermit: cannot write " + name);
            return Fail("Cannot write the file", XFER_FILE_ERROR);
        }
        if (!p.data.empty() && p.data[0] == 'D')
            KermitSay(s, "Kermit: " + name + " is incomplete, the far end gave it up");
        else
            KermitSay(s, "Kermit: received " + name + " (" + std::to_string(s.state.bytes) +
                             " bytes)");
        Ack(p.seq);
        return 0;
    }

    // 0 when handled, 1 when the packet must come again, negative to stop.
    int Handle(const KermitPacket& p) {
        bool open = in.file != nullptr;
        switch (p.type) {
        case 'S':
            if (!started) return OnSendInit(p);
            break;
        case 'F':
            if (started && !open) return OnFileHeader(p);
            break;
        case 'A':
            if (open && !in.gotData) return OnAttributes(p);
            break;
        case 'D':
            if (open) return OnData(p);
            break;
        case 'Z':
            if (open) return OnEndOfFile(p);
            break;
        case 'B':
            if (started && !open) {
                Ack(p.seq);
                done = true;
                return 0;
            }
            break;
        }
        return Fail("Unexpected packet", XFER_PROTOCOL_ERROR);
    }
};

} // namespace

namespace {

// Packets of the window that came before the one expected, and the answer
// sent for each number, for repeats.
struct Window {
    std::array<std::optional<KermitPacket>, 64> ahead;
    std::array<std::string, 64> answers;
};

int distance(int from, int to) {
    return (to - from) & 63;
}

} // namespace

int KermitReceiveFiles(KermitSession& s, KermitParams mine) {
    Receiver rx{s, mine, Incoming{}, false, false};
    auto window = std::make_unique<Window>();
    int expected = 0, retries = 0, nakedFor = -1;
    while (!rx.done) {
        KermitPacket p;
        s.seq = expected; // what an E packet from here carries
        int r = KermitReadPacket(s, ElapsedTime() + s.link.timeoutMs, &p);
        if (r == PORT_GAVE_UP) return rx.Fail("Cancelled by the user", XFER_GAVE_UP);
        if (r < 0) {
            closeFile(rx.in);
            return KermitLineResult(r);
        }
        if (r == KERMIT_GOT && p.type == 'E') {
            closeFile(rx.in);
            return KermitFarEndStopped(s, p);
        }
        int size = rx.started ? s.link.window : 1;
        int ahead = r == KERMIT_GOT ? distance(expected, p.seq) : -1;
        if (ahead > 0 && ahead < size && !window->ahead[size_t(p.seq)]) {
            // Later in the window: kept until the gap before it is filled;
            // the missing one is asked for once, the sender may be far on.
            // A new one shows the line still works: the count of failures
            // starts again, at most once per free slot of the window.
            window->ahead[size_t(p.seq)] = p;
            if (nakedFor != expected) KermitSendPacket(s, expected, 'N', "");
            nakedFor = expected;
            retries = 0;
            continue;
        }
        bool moved = false;
        while (ahead == 0) {
            int handled = rx.Handle(p);
            if (handled < 0) return handled;
            if (handled > 0) break;
            window->answers[size_t(expected)] = s.lastSent;
            expected = (expected + 1) & 63;
            moved = true;
            if (rx.done || !window->ahead[size_t(expected)]) break;
            p = *window->ahead[size_t(expected)];
            window->ahead[size_t(expected)].reset();
        }
        if (moved) {
            retries = 0;
            nakedFor = -1;
            continue;
        }
        if (++retries > KERMIT_MAX_RETRIES) {
            KermitSay(s, "Kermit: no usable packets from the far end, giving up");
            return rx.Fail("Too many retries", XFER_PROTOCOL_ERROR);
        }
        s.state.errors++;
        int behind = r == KERMIT_GOT ? distance(p.seq, expected) : 0;
        const std::string& answer = window->answers[size_t(r == KERMIT_GOT ? p.seq : 0)];
        if (rx.started && behind >= 1 && behind <= size && !answer.empty())
            KermitSendRaw(s, answer); // our answer was lost
        else
            KermitSendPacket(s, expected, 'N', "");
    }
    return 0;
}
