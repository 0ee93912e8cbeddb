/*
 * Generates random terminal input in which most escape sequences are well formed. Next draws a
 * number for each piece and hands the growing string to one of seven producers, which append to it
 * and may call each other for text, controls or parameters. All choices come from below, whose
 * results serve as indexes from 0 up to its argument, less one.
 */
#include "tests/support/escape_grammar.h"

namespace {

constexpr const char kEscFinals[] = "78DEHMNZc=><";
constexpr const char kCharsetFinals[] = "0AB<";
constexpr const char kCsiFinals[] = "@ABCDEFGHIJKLMPSTXZ`abcdefghlmnpqrsuxz";
// Printer control, mode switches and reports: the sequences that reach the
// window's notifications rather than only the screen.
const char* const kNotable[] = {"4i",   "5i",  "?5i",  "i",    "0i", "?4i", "3i",   "?3h", "?3l",
                                "?2h",  "?1h", "?1l",  "6n",   "5n", "c",   ">c",   "?6n", "?15n",
                                "?26n", "2q",  "?12h", "?12l", "0c", "x",   "?66h", "?66l"};
constexpr const char kEsc = '\x1b';

} // namespace

std::string EscapeGrammar::Next(std::size_t bytes) {
    std::string out;
    // Pieces are never cut, so the result may run past bytes. The longest is a device control
    // string of 2 + 23 + 1 + 80 + 2 = 108 bytes, which the spare 256 covers.
    out.reserve(bytes + 256);
    while (out.size() < bytes) {
        int pick = below(100);
        if (pick < 35)
            text(out);
        else if (pick < 50)
            control(out);
        else if (pick < 60)
            escape(out);
        else if (pick < 88)
            controlSequence(out);
        else if (pick < 93)
            printerPassage(out);
        else if (pick < 97)
            deviceControl(out);
        else
            hostString(out);
    }
    return out;
}

// Yields 0x20 to 0x7E, and about once in 20 0xA0 to 0xFF. With no ESC or 8-bit CSI among them,
// text inside a string or printer passage can't end it early.
void EscapeGrammar::text(std::string& out) {
    int n = 1 + below(80);
    for (int i = 0; i < n; ++i) {
        int c = below(20) == 0 ? 0xA0 + below(0x60) : 0x20 + below(0x5F);
        out += char(c);
    }
}

void EscapeGrammar::control(std::string& out) {
    static const char controls[] = {'\r', '\n', '\b', '\t', '\x0e', '\x0f', '\x0b', '\x0c', '\a'};
    if (below(3) == 0) {
        out += "\r\n";
        return;
    }
    // A plain array without a closing NUL, so its full size counts; the string tables need the -
    // 1.
    out += controls[below(int(sizeof controls))];
}

void EscapeGrammar::escape(std::string& out) {
    out += kEsc;
    switch (below(4)) {
    case 0:
        out += "()*+"[below(4)];
        out += kCharsetFinals[below(int(sizeof kCharsetFinals) - 1)];
        break;
    case 1:
        out += '#';
        out += "3458"[below(4)];
        break;
    default:
        out += kEscFinals[below(int(sizeof kEscFinals) - 1)];
        break;
    }
}

// Gives 0 to 4 numbers. Most stay below 140, but one in ten is drawn from up to 69999, which can
// exceed 16 bits.
void EscapeGrammar::parameters(std::string& out) {
    int n = below(5);
    for (int i = 0; i < n; ++i) {
        if (i) out += ';';
        int v = below(10) == 0 ? below(70000) : below(140);
        out += std::to_string(v);
    }
}

void EscapeGrammar::controlSequence(std::string& out) {
    // Now and then the 8-bit CSI.
    out += below(10) == 0 ? std::string("\x9b") : std::string("\x1b[");
    // A quarter are taken whole from kNotable, since random assembly would rarely hit one such as
    // "?26n".
    if (below(4) == 0) {
        out += kNotable[below(int(sizeof kNotable / sizeof kNotable[0]))];
        return;
    }
    if (below(5) == 0) out += '?';
    parameters(out);
    if (below(12) == 0) out += "!\"$ '"[below(5)];
    out += kCsiFinals[below(int(sizeof kCsiFinals) - 1)];
}

// Closes what it opens, whereas a "5i" picked from kNotable may stay open over the pieces that
// follow.
void EscapeGrammar::printerPassage(std::string& out) {
    out += below(2) ? "\x1b[5i" : "\x1b[?5i";
    text(out);
    if (below(2)) control(out);
    out += "\x1b[4i";
}

void EscapeGrammar::deviceControl(std::string& out) {
    out += "\x1bP";
    parameters(out);
    out += "|$!{"[below(4)];
    text(out);
    out += "\x1b\\";
}

void EscapeGrammar::hostString(std::string& out) {
    out += "\x1b[]";
    text(out);
    out += below(2) ? "\x1b[0*" : "\x1b[1*";
}
