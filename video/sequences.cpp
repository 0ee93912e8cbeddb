#include "video/sequences.h"

#include "video/ansi.h"
#include "video/context.h"
#include "video/engine.h"
#include "video/vt220.h"

#include <cstdio>
#include <string>

namespace {

// A table cell: the bar would end the cell, so it is escaped.
std::string Cell(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '|') out += '\\';
        out += c;
    }
    return out;
}

// A byte as the page writes it: its printable self, or its name.
std::string ByteName(unsigned char b) {
    if (b == ' ') return "SP";
    if (b == kBs) return "BS";
    if (b == '`') return "\\`";
    return std::string(1, char(b));
}

// A report in C escapes, ESC as \e.
std::string Escaped(const char* text) {
    std::string out;
    for (const char* p = text; *p; ++p) {
        unsigned char b = static_cast<unsigned char>(*p);
        char hex[8];
        if (b == kEsc) {
            out += "\\e";
        } else if (b < 0x20 || b >= 0x7F) {
            std::snprintf(hex, sizeof hex, "\\x%02x", b);
            out += hex;
        } else {
            out += char(b);
        }
    }
    return out;
}

void Row(std::string& page, const std::string& seq, const char* mnemonic, const char* effect,
         const char* reference) {
    page += "| `" + Cell(seq) + "` | " + Cell(mnemonic) + " | " + Cell(effect) + " | " +
            Cell(reference) + " |\n";
}

void TableHead(std::string& page, const char* first) {
    page += std::string("| ") + first + " | Mnemonic | Effect | Defined in |\n";
    page += "|---|---|---|---|\n";
}

void Controls(std::string& page) {
    page += "## C0 controls\n\nActed on in the ground state; BS, CR and LF also run inside a "
            "sequence, which then goes on.\n\n";
    TableHead(page, "Byte");
    for (const ControlCommand& c : ControlCommands()) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "0x%02X", c.control);
        Row(page, hex, c.mnemonic, c.effect, c.reference);
    }
    page += "\nWith 8-bit controls on (S8C1T): 0x90 DCS, 0x9B CSI, 0x9C ST; 0x98 SOS, 0x9D OSC, "
            "0x9E PM and 0x9F APC are consumed to ST and ignored.\n\n";
}

void Escapes(std::string& page) {
    page += "## Escape sequences\n\nAll emulations but IBM 3101, which has an escape set of its "
            "own.\n\n";
    TableHead(page, "Sequence");
    for (const EscCommand& c : EscCommands())
        Row(page, "ESC " + ByteName(c.final), c.mnemonic, c.effect, c.reference);
    page += "\n";
}

void ControlSequences(std::string& page) {
    page += "## Control sequences\n\n`CSI` is `ESC [` (or 0x9B with 8-bit controls). "
            "Parameters are decimal, separated by `;`, at most 257. A sequence with the "
            "private marker `>` or `<`, with sub-parameters (`:`) or with an intermediate no "
            "command below uses is consumed to its final without effect, except `CSI > c` "
            "(below). A final not listed ends the sequence without effect.\n\n";
    TableHead(page, "Final");
    for (const CsiCommand& c : CsiCommands())
        Row(page, "CSI Ps " + ByteName(c.final), c.mnemonic, c.effect, c.reference);
    page += "\nOther sequences the parser knows by their intermediates:\n\n"
            "- `CSI Ps SP F` / `CSI Ps SP G`: 7-bit / 8-bit controls (S7C1T, S8C1T).\n"
            "- `CSI 61 \" p`, `CSI 62 ; Ps \" p`: conformance level and controls (DECSCL); "
            "`CSI Ps \" q`: character protection (DECSCA).\n"
            "- `CSI Ps ' z`, `' {`, `' |`, `' w`: the DEC locator (DECELR, DECSLE, DECRQLP, "
            "DECEFR); SCO-ANSI: `CSI Ps '` sets the cursor column.\n"
            "- `CSI Ps *`: hands the host string collected by `CSI ]` to the window (932).\n"
            "- `CSI = K` / `CSI = k` Pn text: a host key definition (933); `CSI = m` / `= M` "
            "... `CSI = S`: a title or key-definition capture; SCO-ANSI: `CSI = Ps F/G/H/I/J/K` "
            "set the normal, reverse and graphics colours.\n"
            "- `DCS Ps $`, `|`, `{`, `!` data `ST`: device-control strings handed to the window "
            "(934); `|` defines user keys. Any other device-control string is consumed to ST.\n\n";
}

void Renditions(std::string& page) {
    page += "## Graphic rendition (`CSI Ps ; ... m`)\n\nOther values change nothing; `CSI ? ... "
            "m` reads as SGR 0.\n\n| Values | Effect |\n|---|---|\n";
    for (const SgrValue& v : SgrValues())
        page += std::string("| ") + Cell(v.values) + " | " + Cell(v.effect) + " |\n";
    page += "\n";
}

void Modes(std::string& page, const char* title, const char* form,
           std::span<const ModeCommand> modes) {
    page += std::string("### ") + title + "\n\n";
    TableHead(page, "Mode");
    for (const ModeCommand& m : modes)
        Row(page, form + std::to_string(m.mode), m.mnemonic, m.effect, m.reference);
    page += "\n";
}

void Reports(std::string& page) {
    page += "## Reports\n\nSent to the host (921) with the 7-bit CSI until the host selects "
            "8-bit controls.\n\n| Request | Answer |\n|---|---|\n";
    struct Emulation {
        int number;
        const char* name;
    };
    const Emulation emulations[] = {{EMU_VT52, "VT52"},   {EMU_VT100, "VT100"},
                                    {EMU_VT102, "VT102"}, {EMU_VT220, "VT220"},
                                    {EMU_VT320, "VT320"}, {EMU_ANSI, "the others"}};
    for (const Emulation& e : emulations)
        page += std::string("| `CSI c` (") + e.name + ") | `" +
                Cell(Escaped(Vt220IdentityOf(e.number))) + "` |\n";
    page +=
        "| `CSI > c` (VT220) | `\\e[>1;10;0c` |\n"
        "| `CSI > c` (VT320) | `\\e[>24;10;0c` |\n"
        "| `CSI 5 n` | `\\e[0n` |\n"
        "| `CSI 6 n` | `\\e[row;colR` (a pending wrap reports the next line) |\n"
        "| `CSI ? 15 n` | `\\e[?10n` (no printer) |\n"
        "| `CSI ? 55 n` | `\\e[?50n` (locator ready) |\n"
        "| `CSI x`, `CSI 0 x` / `CSI 1 x` | `\\e[2;1;1;120;120;1;0x` / `\\e[3;1;1;120;120;1;0x` |\n"
        "| `ENQ`, `ESC Z` | the answerback (VT52 mode: `\\e/Z`) |\n\n";
}

} // namespace

std::string SequencePage() {
    std::string page =
        "# What the emulator understands\n\n"
        "Made by `zelvideo-sequences` from the emulator's dispatch tables; do not edit by "
        "hand. Effects name the emulation where one differs.\n\n";
    Controls(page);
    Escapes(page);
    ControlSequences(page);
    Renditions(page);
    page += "## Modes\n\n";
    Modes(page, "ANSI modes (`CSI Ps h` set, `CSI Ps l` reset)", "", AnsiModes());
    Modes(page, "DEC private modes (`CSI ? Ps h` set, `CSI ? Ps l` reset)", "?", PrivateModes());
    Reports(page);
    return page;
}
