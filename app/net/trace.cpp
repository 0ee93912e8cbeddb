// ASCII trace file and its line formats.
#include "app/net/trace.h"

#include "app/net/telnet.h"

#include <cstdarg>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Opened by TraceOpen and closed by TraceClose; null is the one sign that no trace is running.
std::FILE* traceFile = nullptr;

// Appends formatted text to a bounded buffer; never overflows.
struct LineBuilder {
    // The caller's buffer, which must hold size bytes; the builder neither allocates nor frees it.
    char* out;
    int size;
    // Characters stored so far, without the NUL. It stays at or below size - 1, so out + length is
    // where the next text goes.
    int length = 0;

    void add(const char* format, ...) __attribute__((format(printf, 2, 3))) {
        // One place is kept for the NUL. Once the buffer is full, later pieces are dropped, a
        // closing new line among them.
        if (length >= size - 1) return;
        va_list args;
        va_start(args, format);
        int n = std::vsnprintf(out + length, size_t(size - length), format, args);
        va_end(args);
        // A failed conversion adds nothing: length stays, and the next piece overwrites whatever
        // was left there.
        if (n < 0) return;
        // vsnprintf returns the length the text wanted, not what fitted. With size 64 and length
        // 60, a text of 10 characters returns 10, stores 3 and sets length to 63.
        length = n >= size - length ? size - 1 : length + n;
    }
};

// Indexed by option code, so the order matters. The bound 39 in TelnetOptionName and addUnknown
// must follow the size of this table.
const char* const kOptionNames[40] = {
    "BINARY",
    "ECHO",
    "RCP",
    "SUPPRESS GO AHEAD",
    "NAME",
    "STATUS",
    "TIMING MARK",
    "RCTE",
    "NAOL",
    "NAOP",
    "NAOCRD",
    "NAOHTS",
    "NAOHTD",
    "NAOFFD",
    "NAOVTS",
    "NAOVTD",
    "NAOLFD",
    "EXTEND ASCII",
    "LOGOUT",
    "BYTE MACRO",
    "DATA ENTRY TERMINAL",
    "SUPDUP",
    "SUPDUP OUTPUT",
    "SEND LOCATION",
    "TERMINAL TYPE",
    "END OF RECORD",
    "TACACS UID",
    "OUTPUT MARKING",
    "TTYLOC",
    "3270 REGIME",
    "X.3 PAD",
    "NAWS",
    "TSPEED",
    "LFLOW",
    "LINEMODE",
    "XDISPLOC",
    "OLD ENVIRON",
    "AUTHENTICATION",
    "ENCRYPT",
    "ENVIRON",
};

const char* verbName(int verb) {
    switch (verb) {
    case TN_WILL:
        return "WILL";
    case TN_WONT:
        return "WONT";
    case TN_DO:
        return "DO";
    case TN_DONT:
        return "DONT";
    default:
        return "?";
    }
}

void writeLine(const char* text, int length) {
    // Each line is flushed at once, so the lines before a crash of the program are already out of
    // its buffers.
    if (!traceFile || length <= 0) return;
    std::fwrite(text, 1, size_t(length), traceFile);
    std::fflush(traceFile);
}

// Text the host sent, as it can be shown safely: a raw control byte could
// end the line (and forge one that Trace Play would replay) or act on a
// terminal the trace is viewed in. Anything but printable ASCII, and the
// backslash itself, becomes \xNN.
void addText(LineBuilder& b, const unsigned char* bytes, int count) {
    for (int i = 0; i < count; ++i) {
        unsigned char c = bytes[i];
        // ESC (27) comes out as \x1B and a backslash as \x5C, so a host that sends the four
        // characters \x1B cannot be mistaken for one that sent ESC.
        if (c >= 0x20 && c < 0x7F && c != '\\')
            b.add("%c", c);
        else
            b.add("\\x%02X", c);
    }
}

// Every byte from index `from` on as " ?%d?".
void addRest(LineBuilder& b, const unsigned char* bytes, int from, int count) {
    for (int i = from; i < count; ++i)
        b.add(" ?%d?", bytes[i]);
}

void addTerminalType(LineBuilder& b, const unsigned char* bytes, int count) {
    b.add("TERMINAL-TYPE ");
    // bytes[0] is the option code and bytes[1] the qualifier; with the code alone the line ends
    // after the name.
    if (count < 2) return;
    if (bytes[1] == 0) {
        b.add(" IS ");
        addText(b, bytes + 2, count - 2);
    } else if (bytes[1] == 1) {
        b.add("SEND");
    } else {
        b.add("- unknown qualifier %d (0x%x).", bytes[1], bytes[1]);
    }
}

void addTerminalSpeed(LineBuilder& b, const unsigned char* bytes, int count) {
    b.add("TERMINAL-SPEED");
    if (count < 2) {
        b.add(" (empty suboption?]");
        return;
    }
    if (bytes[1] == 0) {
        b.add(" IS ");
        // The speed is text from byte 2 on and is shown whole, so this branch returns before
        // addRest could list the same bytes again.
        addText(b, bytes + 2, count - 2);
        return;
    }
    if (bytes[1] == 1)
        b.add(" SEND");
    else
        b.add(" %d (unknown)", bytes[1]);
    // Surplus bytes stay visible: 32, 1, 5 gives "TERMINAL-SPEED SEND ?5?".
    addRest(b, bytes, 2, count);
}

void addFlowControl(LineBuilder& b, const unsigned char* bytes, int count) {
    b.add("TOGGLE-FLOW-CONTROL");
    if (count < 2) {
        b.add(" (empty suboption?]");
        return;
    }
    if (bytes[1] == 0)
        b.add(" OFF");
    else if (bytes[1] == 1)
        b.add(" ON");
    else
        b.add(" %d (unknown)", bytes[1]);
    addRest(b, bytes, 2, count);
}

// One 16-bit NAWS value from bytes[at] and bytes[at + 1], or the lone byte.
void addSizeValue(LineBuilder& b, const unsigned char* bytes, int at, int count) {
    // The caller must make sure that at is below count. The high byte comes first: 1 and 44 print
    // as " 1 44 (300)".
    if (at + 1 >= count)
        b.add(" ?%d?", bytes[at]);
    else
        b.add(" %d %d (%d)", bytes[at], bytes[at + 1], bytes[at] * 256 + bytes[at + 1]);
}

void addWindowSize(LineBuilder& b, const unsigned char* bytes, int count) {
    b.add("NAWS");
    if (count < 2) {
        b.add(" (empty suboption?]");
        return;
    }
    addSizeValue(b, bytes, 1, count);
    // The two values sit at bytes 1-2 and 3-4. A count of 4 leaves the second with one byte, shown
    // as " ?n?"; a count of 3 has no second value.
    if (count > 3) addSizeValue(b, bytes, 3, count);
    addRest(b, bytes, 5, count);
}

void addUnknown(LineBuilder& b, const unsigned char* bytes, int count) {
    // Reads bytes[0] unasked, so count must be at least 1; FormatSubOptionLine deals with empty
    // input first. Code 255 prints as a number here, unlike in TelnetOptionName.
    if (bytes[0] <= 39)
        b.add("%s (unknown)", kOptionNames[bytes[0]]);
    else
        b.add("%d (unknown)", bytes[0]);
    for (int i = 1; i < count; ++i)
        b.add(" %d", bytes[i]);
}

} // namespace

// The old trace is closed first, so a failed open leaves none running. The mode given to open
// counts only for a file it creates; fchmod narrows one that already existed.
bool TraceOpen(const char* path) {
    TraceClose();
    // The trace holds everything typed, passwords included: owner only.
    int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    ::fchmod(fd, 0600);
    traceFile = ::fdopen(fd, "wb");
    // After a successful fdopen the stream owns the descriptor and fclose closes it; after a
    // failed one it is still ours to close.
    if (!traceFile) ::close(fd);
    return traceFile != nullptr;
}

void TraceClose() {
    if (traceFile) std::fclose(traceFile);
    traceFile = nullptr;
}

bool TraceIsOpen() {
    return traceFile != nullptr;
}
const char* TelnetOptionName(int option) {
    if (option >= 0 && option <= 39) return kOptionNames[option];
    if (option == 255) return "EXOPL";
    return nullptr;
}

// The prefix takes 10 characters for offsets up to 0xffff, so the first hex pair starts at column
// 11 and the rest follow every 3. ParseReceivedDumpLine relies on these columns.
int FormatDumpLine(char* out, int size, char direction, int offset, const unsigned char* bytes,
                   int count) {
    if (size <= 0) return 0;
    out[0] = 0;
    if (count > 16) count = 16;
    LineBuilder b{out, size};
    b.add("%c 0x%.4x  ", direction, unsigned(offset));
    // Bytes that are not there become three blanks, which keeps the text part of a short last line
    // in its column.
    for (int i = 0; i < 16; ++i) {
        if (i < count)
            b.add(" %02X", bytes[i]);
        else
            b.add("   ");
    }
    b.add(" *");
    for (int i = 0; i < 16; ++i) {
        char c = ' ';
        if (i < count) c = (bytes[i] < 32 || bytes[i] > 126) ? '.' : char(bytes[i]);
        b.add("%c", c);
    }
    b.add("*\n");
    return b.length;
}

int FormatOptionLine(char* out, int size, char direction, int verb, int option) {
    if (size <= 0) return 0;
    out[0] = 0;
    LineBuilder b{out, size};
    b.add("%s %s ", direction == '<' ? "<RCVD" : "SENT", verbName(verb));
    // Codes without a name fall back to the number: a received DO 24 gives "<RCVD DO TERMINAL
    // TYPE", a DO 50 gives "<RCVD DO 50".
    if (const char* name = TelnetOptionName(option))
        b.add("%s\n", name);
    else
        b.add("%d\n", option);
    return b.length;
}

int FormatSubOptionLine(char* out, int size, const unsigned char* bytes, int count) {
    if (size <= 0) return 0;
    out[0] = 0;
    LineBuilder b{out, size};
    if (count <= 0) {
        b.add("(Empty suboption?]");
        return b.length;
    }
    switch (bytes[0]) {
    case OPT_TERMINAL_TYPE:
        addTerminalType(b, bytes, count);
        break;
    case OPT_TSPEED:
        addTerminalSpeed(b, bytes, count);
        break;
    case OPT_LFLOW:
        addFlowControl(b, bytes, count);
        break;
    case OPT_NAWS:
        addWindowSize(b, bytes, count);
        break;
    default:
        addUnknown(b, bytes, count);
        break;
    }
    b.add("\n");
    return b.length;
}

void TraceDump(char direction, const unsigned char* bytes, int count) {
    if (!traceFile || !bytes) return;
    // The 8 spare places hold the NUL and the up to four extra digits of an offset above 0xffff.
    char line[kTraceLineLength + 8];
    // A block of 20 bytes makes two lines, 16 bytes at 0x0000 and 4 at 0x0010.
    for (int offset = 0; offset < count; offset += 16) {
        int n = count - offset < 16 ? count - offset : 16;
        writeLine(line, FormatDumpLine(line, sizeof line, direction, offset, bytes + offset, n));
    }
}

void TraceOption(char direction, int verb, int option) {
    if (!traceFile) return;
    char line[64];
    writeLine(line, FormatOptionLine(line, sizeof line, direction, verb, option));
}

void TraceSubOption(char direction, const unsigned char* bytes, int count) {
    (void)direction; // sub-negotiation lines carry no direction
    if (!traceFile) return;
    char line[1024];
    writeLine(line, FormatSubOptionLine(line, sizeof line, bytes, count));
}

namespace {
// Takes upper case only, as %02X writes it; -1 for everything else, the NUL included.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
} // namespace

// out needs room for 16 bytes.
int ParseReceivedDumpLine(const char* line, unsigned char* out) {
    if (line[0] != '<' || line[1] != ' ') return 0;
    int length = int(std::strlen(line));
    int count = 0;
    // For the bytes 41 42, columns 11 and 14 yield 65 and 66, and the blank at 17 ends the loop
    // with a count of 2.
    for (int at = 11; count < 16 && at + 1 < length; at += 3) {
        int hi = hexDigit(line[at]), lo = hexDigit(line[at + 1]);
        if (hi < 0 || lo < 0) break; // NUL, new line, blank or junk ends the bytes
        out[count++] = (unsigned char)(hi * 16 + lo);
    }
    return count;
}
