/*
 * Turns transcript text into TranscriptCase records and cell attributes into comparable words.
 * ReadTranscript walks a file line by line, lets each "=== " line open a case, and adds the lines
 * below to that case until the next one opens. Unescape decodes the input lines into bytes.
 * Expectation lines are checked by their first word alone and kept as written, so a bad value in
 * one shows up only when the test interprets it. DescribeAttr and SortedWords serve that later
 * comparison.
 */
#include "transcript_format.h"

#include <algorithm>
#include <cstdio>

#include <fstream>
#include <sstream>

namespace {

// Returns -1 for anything but a hex digit, which Unescape uses to reject the escape.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::vector<std::string> Words(const std::string& s) {
    std::istringstream in(s);
    std::vector<std::string> w;
    std::string x;
    while (in >> x)
        w.push_back(x);
    return w;
}

} // namespace

// On false, out holds the bytes decoded before the bad escape. \x takes exactly two digits, so
// a\x1bb gives three bytes: a, 0x1b and b.
bool Unescape(const std::string& text, std::string* out) {
    out->clear();
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c != '\\') {
            *out += c;
            continue;
        }
        // A backslash that ends the text has nothing to escape and fails here.
        if (++i >= text.size()) return false;
        switch (text[i]) {
        case 'e':
            *out += '\x1b';
            break;
        case 'b':
            *out += '\b';
            break;
        case 'r':
            *out += '\r';
            break;
        case 'n':
            *out += '\n';
            break;
        case 't':
            *out += '\t';
            break;
        case 's':
            *out += ' ';
            break;
        case '\\':
            *out += '\\';
            break;
        case '"':
            *out += '"';
            break;
        case 'x': {
            int hi = i + 1 < text.size() ? HexValue(text[i + 1]) : -1;
            int lo = i + 2 < text.size() ? HexValue(text[i + 2]) : -1;
            if (hi < 0 || lo < 0) return false;
            *out += char(hi * 16 + lo);
            // Moves from the x to the second digit; the loop's own step then passes it.
            i += 2;
            break;
        }
        default:
            return false;
        }
    }
    return true;
}

// Appends to cases without clearing it, so several files can share one list. After an error the
// cases read so far stay in it, the last one perhaps half filled.
bool ReadTranscript(const std::string& path, std::vector<TranscriptCase>* cases,
                    std::string* error) {
    std::ifstream in(path);
    if (!in) {
        *error = path + ": cannot open";
        return false;
    }
    std::string line;
    int number = 0;
    TranscriptCase* current = nullptr;
    while (std::getline(in, line)) {
        ++number;
        if (line.empty() || line[0] == '#') continue;
        auto fail = [&](const std::string& why) {
            *error = path + ":" + std::to_string(number) + ": " + why;
            return false;
        };
        if (line.rfind("=== ", 0) == 0) {
            cases->push_back(TranscriptCase{});
            // Taken anew after each push_back, since growing the vector may move the cases and
            // leave an older pointer dangling.
            current = &cases->back();
            current->file = path;
            current->line = number;
            current->name = line.substr(4);
            continue;
        }
        if (!current) return fail("expectation before the first case");
        if (line.rfind("in ", 0) == 0 || line == "in") {
            std::string bytes;
            // A bare "in" or "in " stands for no bytes; "in ab" is longer than 3 and gives "ab".
            if (!Unescape(line.size() > 3 ? line.substr(3) : "", &bytes)) return fail("bad escape");
            current->input += bytes;
        } else if (line.rfind("args ", 0) == 0) {
            for (const std::string& w : Words(line.substr(5)))
                current->args.push_back(w);
        } else if (line == "nosplit") {
            current->split = false;
        } else if (line == "hold" || line == "resume") {
            (line == "hold" ? current->hold : current->resume) = true;
            // The dump tool is not used for holding, so the case runs in the test's own process,
            // where there is no split replay.
            current->inProcess = true;
            current->split = false;
        } else {
            // A line of blanks only has no first word and is refused as unknown; only a truly
            // empty line is skipped above.
            std::string head = Words(line).empty() ? "" : Words(line)[0];
            bool inProcess =
                head == "held" || head == "scrollback" || head == "sbline" || head == "palette";
            if (head != "size" && head != "row" && head != "cursor" && head != "attr" &&
                head != "notify" && head != "nonotify" && head != "printer" && head != "status" &&
                !inProcess)
                return fail("unknown line: " + line);
            if (inProcess) current->inProcess = true;
            current->expect.push_back(line);
        }
    }
    return true;
}

namespace {

const char* const kColourNames[16] = {
    "black",   "blue",       "green", "cyan",      "red",   "magenta",   "brown",      "white",
    "reverse", "reverse-bg", "bold",  "underline", "blink", "concealed", "background", "normal",
};

} // namespace

std::string DescribeAttr(unsigned a) {
    unsigned fg = a & 0xF, bg = (a >> 4) & 0xF;
    // The default slots differ: 15 is default only as foreground and 14 only as background. 0x4EF
    // reads "fg=default bg=default bold".
    std::string out = std::string("fg=") + (fg == 15 ? "default" : kColourNames[fg]) +
                      " bg=" + (bg == 14 ? "default" : kColourNames[bg]);
    const struct {
        unsigned bit;
        const char* word;
    } flags[] = {{0x400, "bold"},       {0x1000, "underline"}, {0x2000, "blink"},
                 {0x200, "reverse"},    {0x8000, "graphics"},  {0x100, "pc-graphics"},
                 {0x4000, "protected"}, {0x800, "selected"}};
    for (const auto& f : flags)
        if (a & f.bit) out += std::string(" ") + f.word;
    char pair[40];
    // Low four bits first, then high: 0x00210000 gives "sco-reverse=1/2". A pair of 0/0 cannot be
    // told from an unset one and is left out.
    if (a & 0x00FF0000u) {
        std::snprintf(pair, sizeof pair, " sco-reverse=%u/%u", (a >> 16) & 0xF, (a >> 20) & 0xF);
        out += pair;
    }
    if (a & 0xFF000000u) {
        std::snprintf(pair, sizeof pair, " sco-graphics=%u/%u", (a >> 24) & 0xF, (a >> 28) & 0xF);
        out += pair;
    }
    return out;
}

// Splitting at blanks also evens out spacing; repeated words are kept, so they still count as a
// difference.
std::string SortedWords(const std::string& words) {
    std::vector<std::string> list = Words(words);
    std::sort(list.begin(), list.end());
    std::string out;
    for (const std::string& w : list)
        out += (out.empty() ? "" : " ") + w;
    return out;
}
