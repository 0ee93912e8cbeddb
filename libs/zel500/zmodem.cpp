// Zmodem send and receive over a port: streaming with recovery by ZRPOS,
// crash recovery, the file management options, several files a session.
#include "libs/zel500/xfer.h"
#include "libs/zel500/xfer_line.h"
#include "libs/zel500/zmodem_frames.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace zm;

namespace {

constexpr int kHeaderWaitMs = 10000;
constexpr int kInitWaitMs = 5000;
constexpr int kTries = 10;
constexpr int kMaxErrors = 25; // in a row at one place in the file
constexpr int kTooManyErrors = -103;
constexpr int kMaxSilences = 3; // header waits in a row that saw nothing: the far end is gone
constexpr int kBlock = 1024;
constexpr int kMaxName = 255;

// What a transfer ends with: an XFER_ result, after the far end was told
// where it has to be.
class Session {
  public:
    Session(SerialPort* port, XferMessageFunction message, XferProgressFunction progress)
        : line_(port), link_(line_), message_(message), progress_(progress) {
        state_.protocol = XFER_PROTOCOL_ZMODEM;
        state_.port = port;
        state_.blockSize = kBlock;
    }

  protected:
    void Say(const char* format, ...) __attribute__((format(printf, 2, 3))) {
        if (!message_) return;
        char text[200];
        va_list args;
        va_start(args, format);
        vsnprintf(text, sizeof text, format, args);
        va_end(args);
        message_(text);
    }

    // The progress function saw the state; true when it asked to stop.
    bool Stopped() {
        if (progress_) {
            state_.result = 0;
            progress_(&state_);
            if (state_.result == XFER_ABORTED) return true;
        }
        return false;
    }

    // Cancels, then takes what is still coming so that a far end stuck in a
    // write gets to read the cancel.
    void Cancel() {
        link_.SendCancel();
        line_.Purge(250, 2000);
        link_.SendCancel();
    }

    // Turns a line or protocol outcome into the transfer's result.
    int End(int why) {
        switch (why) {
        case Z_CANCELLED:
            Say("Cancelled by the far end");
            return XFER_PROTOCOL_ERROR;
        case Z_HUNG_UP:
            Say("The line went away");
            return XFER_LINE_FAILED;
        case Z_GAVE_UP:
            Cancel();
            Say("Transfer aborted");
            return XFER_GAVE_UP;
        case XFER_ABORTED:
            Cancel();
            Say("Transfer aborted");
            return XFER_ABORTED;
        case XFER_FILE_ERROR:
            Cancel();
            return XFER_FILE_ERROR;
        default:
            Cancel();
            Say("Too many errors");
            return XFER_PROTOCOL_ERROR;
        }
    }

    static bool Fatal(int t) {
        return t == Z_CANCELLED || t == Z_HUNG_UP || t == Z_GAVE_UP || t == XFER_ABORTED ||
               t == XFER_FILE_ERROR || t == kTooManyErrors;
    }

    // A name from outside as message text: printable and short.
    static std::string Shown(const char* name) {
        std::string s;
        for (const char* p = name; *p && s.size() < 80; ++p)
            s += (static_cast<unsigned char>(*p) < 0x20 || *p == 0x7f) ? '?' : *p;
        return s;
    }

    XferLine line_;
    Link link_;
    XferMessageFunction message_;
    XferProgressFunction progress_;
    XferState state_{};
    unsigned char buf_[kMaxSubpacket + 16];
};

// ---------------------------------------------------------------- receive

class Receiver : public Session {
  public:
    Receiver(SerialPort* port, XferMessageFunction message, XferProgressFunction progress,
             const ZmodemReceiveCodes& codes)
        : Session(port, message, progress), codes_(codes) {}

    int Run() {
        bool sendInit = true;
        int tries = 0;
        for (;;) {
            if (sendInit && !SendInit()) return End(Z_HUNG_UP);
            sendInit = true;
            Header h;
            int t = link_.ReadHeader(kInitWaitMs, &h);
            if (Fatal(t)) return End(t);
            switch (t) {
            case ZSINIT:
                TakeInit(h);
                sendInit = false;
                break;
            case ZFILE: {
                int r = TakeFile(h);
                if (Fatal(r)) return End(r);
                if (r == Z_ERROR) {
                    if (++tries > kTries) return End(Z_ERROR);
                    link_.SendHex(ZNAK, Header{});
                    sendInit = false;
                } else {
                    tries = 0;
                }
                break;
            }
            case ZFIN:
                Finish();
                return refused_ ? XFER_FILE_ERROR : 0;
            case ZCOMMAND:
                RefuseCommand();
                sendInit = false;
                break;
            case ZFREECNT:
                link_.SendHex(ZACK, Header{});
                sendInit = false;
                break;
            case ZRQINIT:
                if (++tries > kTries) return End(Z_ERROR);
                break;
            default:
                if (++tries > kTries) return End(Z_ERROR);
                break;
            }
            if (line_.Idle() == LINE_GAVE_UP) return End(Z_GAVE_UP);
        }
    }

  private:
    bool SendInit() {
        // Full duplex, can overlap disk and line, CRC-32; no buffer limit: stream.
        return link_.SendHex(ZRINIT, Header::Flags(CANFDX | CANOVIO | CANFC32));
    }

    bool TakeInit(const Header& h) {
        int len = 0;
        int end = link_.ReadData(buf_, kMaxSubpacket, &len, kHeaderWaitMs);
        if (end < 0) return false;
        if (h.ZF0() & TESCCTL) link_.SetEscapes(true);
        link_.SendHex(ZACK, Header::At(1));
        return true;
    }

    void RefuseCommand() {
        int len = 0;
        link_.ReadData(buf_, kMaxSubpacket, &len, kHeaderWaitMs);
        Say("Refused a command from the far end");
        link_.SendHex(ZCOMPL, Header::At(1));
    }

    void Finish() {
        link_.SendHex(ZFIN, Header{});
        // The sender's "OO"; it may not come.
        for (int i = 0; i < 2; ++i)
            if (line_.ReadByte(1000) != 'O') break;
        Say("Transfer complete");
    }

    struct Offer {
        char name[kMaxName + 1];
        long size = 0;
        long mtime = 0;
    };

    // The ZFILE subpacket: name, NUL, then decimal size, octal date, ...
    static bool ParseOffer(const unsigned char* data, int len, Offer* offer, int* nameLen) {
        int n = 0;
        while (n < len && data[n])
            ++n;
        *nameLen = n;
        if (n == 0 || n > kMaxName) return false;
        std::memcpy(offer->name, data, size_t(n));
        offer->name[n] = 0;
        char info[64] = {};
        int i = n + 1, k = 0;
        while (i < len && data[i] && k < int(sizeof info) - 1)
            info[k++] = char(data[i++]);
        const char* p = info;
        auto number = [&p](int base) {
            while (*p == ' ')
                ++p;
            long v = 0;
            int digits = 0;
            for (; *p >= '0' && *p < '0' + std::min(base, 10); ++p, ++digits)
                if (digits < 15) v = v * base + (*p - '0');
            return v;
        };
        offer->size = number(10);
        offer->mtime = number(8);
        return true;
    }

    enum Action { kSkip, kOverwrite, kAppend, kResume };

    Action Decide(int conv, int manage, const Offer& offer, const struct stat& local) const {
        bool existed = local.st_size > 0;
        bool newer = offer.mtime > long(local.st_mtime);
        if (existed) {
            if (manage == ZMPROT) return kSkip;
            if (manage == ZMNEW && !newer) return kSkip;
            if (manage == ZMNEWL && !newer && offer.size <= long(local.st_size)) return kSkip;
            if ((manage == ZMDIFF || manage == ZMCRC) && offer.size == long(local.st_size) &&
                offer.mtime == long(local.st_mtime))
                return kSkip;
        }
        bool recover = codes_.crashRecovery == XFER_CRASH_RECOVERY || conv == ZCRESUM;
        if (recover && existed && (offer.size == 0 || long(local.st_size) <= offer.size))
            return kResume;
        if (manage == ZMAPND) return kAppend;
        return kOverwrite;
    }

    int TakeFile(const Header& h) {
        int len = 0;
        int end = link_.ReadData(buf_, kMaxSubpacket, &len, kHeaderWaitMs);
        if (Fatal(end)) return end;
        if (end < 0) return Z_ERROR;
        Offer offer;
        int nameLen = 0;
        if (!ParseOffer(buf_, len, &offer, &nameLen)) {
            Say("Refused a file name of %d bytes", nameLen);
            return Skip();
        }
        int conv = h.ZF0();
        int manage = h.ZF1() & ZMMASK;
        bool mayAppend =
            codes_.crashRecovery == XFER_CRASH_RECOVERY || conv == ZCRESUM || manage == ZMAPND;
        int mode = XFER_OPEN_KEEP | (codes_.fullPath == XFER_FULL_PATH ? XFER_NAME_FULL_PATH : 0) |
                   (mayAppend ? XFER_OPEN_APPEND : 0);
        state_ = XferState{};
        state_.protocol = XFER_PROTOCOL_ZMODEM;
        state_.port = line_.Port();
        state_.blockSize = kBlock;
        state_.fileSize = offer.size;
        XferCopyText(state_.fileName, int(sizeof state_.fileName), offer.name);
        char local[260];
        XferCopyText(local, int(sizeof local), offer.name);
        FILE* file = XferOpenReceivedFile(&state_, local, mode);
        if (!file) {
            Say("Refused %s", Shown(offer.name).c_str());
            refused_ = true;
            return Skip();
        }
        struct stat st {};
        fstat(fileno(file), &st);
        long offset = 0;
        switch (Decide(conv, manage, offer, st)) {
        case kSkip:
            fclose(file);
            Say("Skipped %s", Shown(state_.fileName).c_str());
            return Skip();
        case kOverwrite:
            if (st.st_size > 0 && ftruncate(fileno(file), 0) != 0) {
                fclose(file);
                Say("Cannot write %s", Shown(state_.fileName).c_str());
                return XFER_FILE_ERROR;
            }
            break;
        case kResume:
            offset = long(st.st_size);
            fseek(file, 0, SEEK_END);
            Say("Resuming %s at %ld", Shown(state_.fileName).c_str(), offset);
            break;
        case kAppend:
            fseek(file, 0, SEEK_END);
            break;
        }
        if (offset == 0) Say("Receiving %s", Shown(state_.fileName).c_str());
        int r = TakeData(file, offset);
        if (r == 0 && offer.mtime > 0) {
            fflush(file);
            timespec times[2] = {{0, UTIME_OMIT}, {time_t(offer.mtime), 0}};
            futimens(fileno(file), times);
        }
        fclose(file);
        return r;
    }

    int Skip() {
        link_.SendHex(ZSKIP, Header{});
        return 0;
    }

    // ZDATA frames until the ZEOF at the right place.
    int TakeData(FILE* file, long pos) {
        state_.bytes = pos;
        if (Stopped()) return XFER_ABORTED;
        link_.SendHex(ZRPOS, Header::At(pos));
        int errors = 0; // in a row without getting further
        long errorAt = pos;
        int silences = 0;
        for (;;) {
            Header h;
            int t = link_.ReadHeader(kHeaderWaitMs, &h);
            if (Fatal(t)) return t;
            silences = t == Z_TIMEOUT ? silences + 1 : 0;
            if (silences >= kMaxSilences) return kTooManyErrors;
            int r = 0;
            if (t == ZDATA) {
                // A frame from before our last ZRPOS: its data runs on until
                // the sender has turned round.
                if (h.Position() != pos) continue;
                r = TakeFrames(file, &pos);
                if (Fatal(r)) return r;
                if (r == 0) continue;
            } else if (t == ZEOF) {
                if (h.Position() != pos) continue; // sent before it saw our ZRPOS
                state_.bytes = pos;
                if (Stopped()) return XFER_ABORTED;
                return 0;
            } else if (t == ZFILE) {
                // It missed our ZRPOS and offers the file again.
                int len = 0;
                link_.ReadData(buf_, kMaxSubpacket, &len, kHeaderWaitMs);
                link_.SendHex(ZRPOS, Header::At(pos));
                continue;
            }
            ++state_.errors;
            if (pos > errorAt) errors = 0;
            errorAt = pos;
            if (++errors > kMaxErrors) return kTooManyErrors;
            if (t == Z_TOO_LONG || r == Z_TOO_LONG)
                Say("Subpacket too long at %ld", pos);
            else if (t == Z_TIMEOUT || r == Z_TIMEOUT)
                Say("Timeout at %ld", pos);
            else
                Say("Bad data at %ld", pos);
            link_.SendHex(ZRPOS, Header::At(pos));
        }
    }

    // Subpackets of one frame; 0 at its end, a Z_ error to recover from, or
    // a fatal result.
    int TakeFrames(FILE* file, long* pos) {
        for (;;) {
            int len = 0;
            int end = link_.ReadData(buf_, kMaxSubpacket, &len, kHeaderWaitMs);
            if (end < 0) return end;
            if (len > 0 && fwrite(buf_, 1, size_t(len), file) != size_t(len)) {
                Say("Cannot write %s", Shown(state_.fileName).c_str());
                return XFER_FILE_ERROR;
            }
            *pos += len;
            state_.bytes = *pos;
            ++state_.block;
            if (Stopped()) return XFER_ABORTED;
            if (line_.Idle() == LINE_GAVE_UP) return Z_GAVE_UP;
            switch (end) {
            case ZCRCG:
                break;
            case ZCRCQ:
                link_.SendHex(ZACK, Header::At(*pos));
                break;
            case ZCRCW:
                link_.SendHex(ZACK, Header::At(*pos));
                return 0;
            default: // ZCRCE
                return 0;
            }
        }
    }

    ZmodemReceiveCodes codes_;
    bool refused_ = false;
};

// ---------------------------------------------------------------- send

struct Outgoing {
    std::string path;
    std::string name; // as offered to the far end
};

class Sender : public Session {
  public:
    Sender(SerialPort* port, XferMessageFunction message, XferProgressFunction progress,
           const ZmodemSendCodes& codes)
        : Session(port, message, progress), codes_(codes) {}

    int Run(const std::vector<Outgoing>& files, bool missing) {
        missing_ = missing;
        int r = Greet();
        if (r < 0) return End(r);
        long bytesLeft = 0;
        for (const Outgoing& f : files) {
            struct stat st {};
            if (stat(f.path.c_str(), &st) == 0) bytesLeft += long(st.st_size);
        }
        int left = int(files.size());
        for (const Outgoing& f : files) {
            struct stat st {};
            stat(f.path.c_str(), &st);
            r = SendFile(f, left--, bytesLeft);
            if (r < 0) return End(r);
            bytesLeft -= long(st.st_size);
        }
        Close();
        return missing_ ? XFER_FILE_ERROR : 0;
    }

  private:
    int Greet() {
        int tries = 0;
        link_.SendHex(ZRQINIT, Header{});
        for (;;) {
            Header h;
            int t = link_.ReadHeader(kInitWaitMs, &h);
            if (Fatal(t)) return t;
            if (t == ZRINIT) {
                rxFlags_ = h.ZF0();
                rxBuffer_ = h.b[0] | h.b[1] << 8;
                link_.SetCrc32((rxFlags_ & CANFC32) != 0);
                link_.SetEscapes((rxFlags_ & ESCCTL) != 0);
                return 0;
            }
            if (++tries > kTries) return Z_ERROR;
            if (t == ZCHALLENGE) {
                link_.SendHex(ZACK, h);
                continue;
            }
            if (t == ZRQINIT) continue; // our own, echoed
            link_.SendHex(ZRQINIT, Header{});
        }
    }

    int Management() const {
        if (codes_.protect == XFER_ZM_PROTECT) return ZMPROT;
        if (codes_.newer == XFER_ZM_NEWER) return ZMNEW;
        if (codes_.newerOrLonger == XFER_ZM_NEWER_OR_LONGER) return ZMNEWL;
        if (codes_.different == XFER_ZM_DIFFERENT) return ZMDIFF;
        if (codes_.append == XFER_ZM_APPEND) return ZMAPND;
        if (codes_.clobber == XFER_ZM_CLOBBER) return ZMCLOB;
        return 0;
    }

    int SendFile(const Outgoing& f, int filesLeft, long bytesLeft) {
        FILE* file = fopen(f.path.c_str(), "rb");
        struct stat st {};
        if (!file || fstat(fileno(file), &st) != 0 || !S_ISREG(st.st_mode)) {
            if (file) fclose(file);
            Say("Cannot open %s", Shown(f.path.c_str()).c_str());
            missing_ = true;
            return 0;
        }
        state_ = XferState{};
        state_.protocol = XFER_PROTOCOL_ZMODEM;
        state_.port = line_.Port();
        state_.blockSize = kBlock;
        state_.fileSize = long(st.st_size);
        XferCopyText(state_.fileName, int(sizeof state_.fileName), f.name.c_str());
        setbackAt_ = -1;
        setbacks_ = 0;
        int r = Offer(f, st, filesLeft, bytesLeft);
        if (r == kSkippedOffer)
            r = 0;
        else if (r >= 0)
            r = Stream(file, r);
        fclose(file);
        return r == kSkipped ? 0 : r;
    }

    static constexpr int kSkipped = 1;
    static constexpr int kRestart = 2;
    static constexpr int kSkippedOffer = -1000;

    // ZFILE until the receiver says where to start (the offset) or to skip.
    int Offer(const Outgoing& f, const struct stat& st, int filesLeft, long bytesLeft) {
        char info[kMaxSubpacket];
        int n = snprintf(info, sizeof info, "%s", f.name.c_str()) + 1;
        n += snprintf(info + n, sizeof info - size_t(n), "%ld %lo %o 0 %d %ld", long(st.st_size),
                      long(st.st_mtime), unsigned(st.st_mode), filesLeft, bytesLeft) +
             1;
        int conv = codes_.crashRecovery == XFER_CRASH_RECOVERY ? ZCRESUM : ZCBIN;
        Say("Sending %s", Shown(f.name.c_str()).c_str());
        for (int tries = 0; tries < kTries; ++tries) {
            link_.SendBin(ZFILE, Header::Flags(conv, Management()));
            link_.SendData(reinterpret_cast<unsigned char*>(info), n, ZCRCW);
            int wait = kHeaderWaitMs;
            for (int stale = 0; stale < 3;) {
                Header h;
                int t = link_.ReadHeader(wait, &h);
                if (Fatal(t)) return t;
                if (t == ZRPOS) return int(std::clamp(h.Position(), 0L, long(st.st_size)));
                if (t == ZSKIP) {
                    Say("Skipped %s", Shown(f.name.c_str()).c_str());
                    return kSkippedOffer;
                }
                if (t == ZRINIT || t == ZACK) {
                    // Left over from before the offer; resend if nothing else comes.
                    wait = 2000;
                    ++stale;
                    continue;
                }
                if (t == ZCRC) {
                    ++stale;
                    link_.SendHex(ZCRC, Header::At(long(FileCrc(f.path, h.Position()))));
                    continue;
                }
                if (t == ZFERR || t == ZABORT) {
                    Say("The far end could not take %s", Shown(f.name.c_str()).c_str());
                    return XFER_FILE_ERROR;
                }
                break; // ZNAK, errors, time-outs: offer again
            }
        }
        return Z_ERROR;
    }

    static uint32_t FileCrc(const std::string& path, long length) {
        FILE* f = fopen(path.c_str(), "rb");
        uint32_t crc = 0xffffffffu;
        if (!f) return ~crc;
        int c;
        for (long i = 0; (length <= 0 || i < length) && (c = getc(f)) != EOF; ++i)
            crc = Crc32(crc, static_cast<unsigned char>(c));
        fclose(f);
        return ~crc;
    }

    // Data from offset to the end, and the ZEOF; kSkipped, 0 or negative.
    int Stream(FILE* file, long pos) {
        bool windowed = rxBuffer_ != 0 || !(rxFlags_ & CANOVIO);
        long window = rxBuffer_ != 0 ? rxBuffer_ : kBlock;
        for (;;) {
            if (fseek(file, pos, SEEK_SET) != 0) return XFER_FILE_ERROR;
            state_.bytes = pos;
            if (Stopped()) return XFER_ABORTED;
            link_.SendBin(ZDATA, Header::At(pos));
            int r = Frames(file, &pos, windowed, window);
            if (r == kRestart) continue;
            if (r != 0) return r;
            r = EndOfFile(&pos);
            if (r == kRestart) continue;
            return r;
        }
    }

    // Sends subpackets to the end of the file; kRestart when the receiver
    // asked for another place (pos is set to it).
    int Frames(FILE* file, long* pos, bool windowed, long window) {
        long sinceAck = 0;
        for (;;) {
            int n = int(fread(buf_, 1, kBlock, file));
            if (n < kBlock && ferror(file)) {
                Say("Cannot read %s", Shown(state_.fileName).c_str());
                return XFER_FILE_ERROR;
            }
            bool last = n < kBlock;
            int end = last ? ZCRCE : (windowed && sinceAck + n >= window ? ZCRCW : ZCRCG);
            link_.SendData(buf_, n, end);
            if (line_.Failed()) return Z_HUNG_UP;
            *pos += n;
            sinceAck += n;
            state_.bytes = *pos;
            ++state_.block;
            if (Stopped()) return XFER_ABORTED;
            if (line_.Idle() == LINE_GAVE_UP) return Z_GAVE_UP;
            // A look at the back channel costs a call into the line: every
            // 8 KB is soon enough for a ZRPOS.
            Header h;
            int t = Z_TIMEOUT;
            if (end == ZCRCW)
                t = link_.ReadHeader(kHeaderWaitMs, &h);
            else if (last || state_.block % 8 == 0)
                t = link_.PollHeader(&h);
            if (Fatal(t)) return t;
            if (t == ZRPOS) return Reposition(h, pos);
            if (t == ZSKIP) return kSkipped;
            if (end == ZCRCW) {
                if (t != ZACK) {
                    // Lost ack: go back to where the receiver surely is.
                    *pos -= sinceAck;
                    return Setback(*pos);
                }
                sinceAck = 0;
                if (!last) link_.SendBin(ZDATA, Header::At(*pos));
            }
            if (last) return 0;
        }
    }

    int Reposition(const Header& h, long* pos) {
        line_.DropOutput();
        *pos = std::clamp(h.Position(), 0L, state_.fileSize);
        return Setback(*pos);
    }

    // Going back to pos: an error; many in a row at one place end the file.
    int Setback(long pos) {
        ++state_.errors;
        if (pos > setbackAt_) setbacks_ = 0;
        setbackAt_ = pos;
        return ++setbacks_ > kMaxErrors ? kTooManyErrors : kRestart;
    }

    int EndOfFile(long* pos) {
        for (int tries = 0; tries < kTries; ++tries) {
            link_.SendBin(ZEOF, Header::At(*pos));
            line_.Flush();
            for (;;) {
                Header h;
                int t = link_.ReadHeader(kHeaderWaitMs, &h);
                if (Fatal(t)) return t;
                if (t == ZRINIT || t == ZSKIP) return 0;
                if (t == ZRPOS) return Reposition(h, pos);
                if (t == ZACK) continue;
                break;
            }
        }
        return Z_ERROR;
    }

    void Close() {
        for (int tries = 0; tries < 3; ++tries) {
            link_.SendHex(ZFIN, Header{});
            Header h;
            int t = link_.ReadHeader(kInitWaitMs, &h);
            if (t == ZFIN) break;
            if (Fatal(t)) return;
        }
        line_.Write("OO");
        line_.Flush();
        Say("Transfer complete");
    }

    ZmodemSendCodes codes_;
    int rxFlags_ = 0;
    int rxBuffer_ = 0;
    bool missing_ = false;
    long setbackAt_ = -1;
    int setbacks_ = 0;
};

// The blank-separated list, folders walked when subdirectories are asked for.
std::vector<Outgoing> filesOf(const char* list, const ZmodemSendCodes& codes, bool* missing,
                              XferMessageFunction message) {
    namespace fs = std::filesystem;
    std::vector<Outgoing> out;
    bool full = codes.fullPath == XFER_FULL_PATH;
    auto offered = [full](const fs::path& path, const fs::path& relative) {
        std::string name = full ? path.string() : relative.string();
        name.erase(0, name.find_first_not_of('/'));
        return name;
    };
    const char* p = list ? list : "";
    while (*p) {
        while (*p == ' ' || *p == '\t' || *p == '\n')
            ++p;
        const char* start = p;
        while (*p && *p != ' ' && *p != '\t' && *p != '\n')
            ++p;
        if (p == start) break;
        fs::path path(std::string(start, p));
        std::error_code ec;
        if (fs::is_directory(path, ec)) {
            if (codes.subdirectories != XFER_SUBDIRECTORIES) {
                if (message) message(("Skipped folder " + path.filename().string()).c_str());
                continue;
            }
            // Names start with the folder's own name: "docs/a/b.txt".
            fs::path top = fs::absolute(path, ec).lexically_normal();
            if (top.filename().empty()) top = top.parent_path();
            fs::path base = top.parent_path();
            for (auto it = fs::recursive_directory_iterator(
                     top, fs::directory_options::skip_permission_denied, ec);
                 !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
                if (it->is_regular_file(ec))
                    out.push_back({it->path().string(),
                                   offered(it->path(), it->path().lexically_relative(base))});
            continue;
        }
        if (!fs::is_regular_file(path, ec)) {
            if (message) message(("Cannot open " + path.string()).substr(0, 200).c_str());
            *missing = true;
            continue;
        }
        out.push_back({path.string(), offered(fs::absolute(path, ec), path.filename())});
    }
    for (Outgoing& o : out)
        if (o.name.size() > size_t(kMaxName)) o.name.resize(size_t(kMaxName));
    return out;
}

} // namespace

int ZmodemSendWithOptions(SerialPort* port, const char* fileList, XferMessageFunction message,
                          XferProgressFunction progress, const ZmodemSendCodes& codes, int) {
    if (!port || port->status < 0) return XFER_LINE_FAILED;
    bool missing = false;
    std::vector<Outgoing> files = filesOf(fileList, codes, &missing, message);
    Sender sender(port, message, progress, codes);
    return sender.Run(files, missing);
}

int ZmodemReceiveWithOptions(SerialPort* port, XferMessageFunction message,
                             XferProgressFunction progress, const ZmodemReceiveCodes& codes, int) {
    if (!port || port->status < 0) return XFER_LINE_FAILED;
    Receiver receiver(port, message, progress, codes);
    return receiver.Run();
}
