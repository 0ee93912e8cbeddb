/*
 * Builds terminal output of several kinds as one long string for the benchmarks to feed. Each kind
 * has a small writer that appends one line or chunk, drawing its choices from a generator passed
 * by reference, and MakeStream repeats that writer until the wanted size is reached. The generator
 * starts from a seed that depends only on the kind, so a kind repeats its bytes from call to call.
 * Pieces are never cut, so the result can run a little past the size asked for.
 */
#include "streams.h"

#include <cstdint>
#include <cstdio>

namespace {

struct Random {
    std::uint64_t state;
    // A linear congruential step modulo 2^64. The shift keeps the upper 31 bits, as the low bits
    // of such a generator have short periods. bound must not be 0.
    unsigned Next(unsigned bound) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return unsigned(state >> 33) % bound;
    }
};

void Word(std::string& out, Random& r, int length) {
    for (int i = 0; i < length; ++i)
        out += char('a' + r.Next(26));
}

// 80-column lines of text.
void PlainLine(std::string& out, Random& r) {
    for (int col = 0; col < 80;) {
        int n = 2 + int(r.Next(9));
        // Leaves room for the closing space, so each line is exactly 80 characters. At column 75 a
        // word of 8 is cut to 4, the space fills the last column and col becomes 80. At column 79
        // the word is empty.
        if (col + n > 79) n = 79 - col;
        if (n > 0) Word(out, r, n);
        col += n;
        if (col < 80) out += ' ';
        ++col;
    }
    out += "\r\n";
}

// Colour changes at random places: how full-screen programs redraw.
void SgrChunk(std::string& out, Random& r) {
    char buf[48];
    // The column is at most 70 and the word at most 8 letters, so it ends by column 77 and does
    // not wrap on an 80-column screen.
    std::snprintf(buf, sizeof buf, "\x1b[%u;%uH\x1b[%u;3%u;4%um", 1 + r.Next(24), 1 + r.Next(70),
                  r.Next(2), r.Next(8), r.Next(8));
    out += buf;
    Word(out, r, 1 + int(r.Next(8)));
}

// Short lines on the last row: nearly every byte pays for a scroll.
void ScrollLine(std::string& out, Random& r) {
    Word(out, r, 1 + int(r.Next(12)));
    out += "\r\n";
}

// A coloured log: time stamp, level, tabs, now and then an erase or a
// carriage-return progress update.
void LogLine(std::string& out, Random& r) {
    static const char* levels[] = {"\x1b[32mINFO\x1b[0m", "\x1b[33mWARN\x1b[0m",
                                   "\x1b[1;31mERROR\x1b[0m", "\x1b[36mDEBUG\x1b[0m"};
    char buf[64];
    std::snprintf(buf, sizeof buf, "%02u:%02u:%02u.%03u ", r.Next(24), r.Next(60), r.Next(60),
                  r.Next(1000));
    out += buf;
    out += levels[r.Next(4)];
    out += '\t';
    int words = 3 + int(r.Next(8));
    for (int i = 0; i < words; ++i) {
        Word(out, r, 2 + int(r.Next(7)));
        out += ' ';
    }
    // About one line in eight goes back to column one, erases what it just wrote and draws a bar
    // over it.
    if (r.Next(8) == 0) out += "\r\x1b[K[####      ] 40%\r";
    if (r.Next(16) == 0) out += "\x08\x08";
    out += "\r\n";
}

// Every cell its own colour pair, line after line: the heaviest screen a
// full-screen program paints.
void DenseLine(std::string& out, Random& r) {
    char buf[16];
    for (int col = 0; col < 80; ++col) {
        std::snprintf(buf, sizeof buf, "\x1b[3%u;4%um%c", r.Next(8), r.Next(8),
                      char('!' + r.Next(94)));
        out += buf;
    }
    out += "\r\n";
}

} // namespace

const char* StreamName(Stream s) {
    switch (s) {
    case Stream::PlainText:
        return "plain_text";
    case Stream::SgrAndAddressing:
        return "sgr_addressing";
    case Stream::Scrolling:
        return "scrolling";
    case Stream::MixedLog:
        return "mixed_log";
    case Stream::DenseCells:
        return "dense_cells";
    }
    return "?";
}

std::string MakeStream(Stream s, size_t bytes) {
    Random r{0x4B454C56414E45ull + unsigned(s)};
    std::string out;
    out.reserve(bytes + 256);
    // A size of 0 gives an empty string.
    while (out.size() < bytes) {
        switch (s) {
        case Stream::PlainText:
            PlainLine(out, r);
            break;
        case Stream::SgrAndAddressing:
            SgrChunk(out, r);
            break;
        case Stream::Scrolling:
            ScrollLine(out, r);
            break;
        case Stream::MixedLog:
            LogLine(out, r);
            break;
        case Stream::DenseCells:
            DenseLine(out, r);
            break;
        }
    }
    return out;
}
