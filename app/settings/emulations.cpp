/*
 * Answers questions about emulations from one constant table: the entry of a number, the names to
 * put in the emulator record, the terminal types to offer and a sentence on how well a type fits.
 * TerminalTypeNote handles the empty name and the length limit itself and leaves the comparison to
 * MatchNote, which looks through the same table. Nothing here keeps state between calls; only
 * SetEmulationNames changes anything, in the context's emulator record.
 */
#include "app/settings/emulations.h"

#include "app/settings/setting_values.h"
#include "video/context.h"

#include <algorithm>
#include <iterator>
#include <strings.h>

namespace {
// The order shows in the program: EmulationList hands the table out as it stands, and
// TerminalTypeChoices offers the types in the order they first appear. Several emulations share a
// type, vt100 above all.
const EmulationInfo kEmulations[] = {
    {EMU_ANSI_BBS, "ANSI_BBS", "vt100", true}, {EMU_ANSI, "ANSI", "vt100", true},
    {EMU_SCO_ANSI, "SCO-ANSI", "ansi", true},  {EMU_VORIZU, "VORIZU", "vt100", true},
    {EMU_BA80, "BA-80", "ba80-08", true},      {EMU_VT52, "VT52", "vt52", true},
    {EMU_VT100, "VT100", "vt100", true},       {EMU_VT102, "VT102", "vt102", true},
    {EMU_VT220, "VT220", "vt220", true},       {EMU_VT320, "VT320", "vt320", true},
    {EMU_C332, "C-332", "vt100", false},       {EMU_IBM3101, "IBM-3101", "ibm3101", false},
};
} // namespace

const EmulationInfo* EmulationList(int* count) {
    if (count) *count = int(std::size(kEmulations));
    return kEmulations;
}

const EmulationInfo* FindEmulation(int number) {
    for (const EmulationInfo& e : kEmulations)
        if (e.number == number) return &e;
    return nullptr;
}

void SetEmulationNames(TerminalContext* ctx, int emulation) {
    const EmulationInfo* e = FindEmulation(emulation);
    if (!e) return;
    EmulatorState* es = ctx->emulator;
    CopyBounded(es->emulationName, sizeof es->emulationName, e->name);
    CopyBounded(es->terminalType, sizeof es->terminalType, e->terminalType);
}

namespace {

// Names hosts know that no emulation reports of itself.
constexpr const char* kUnixTypes[] = {"xterm", "xterm-256color", "linux", "vt220", "ansi"};

bool SameName(const std::string& a, const char* b) {
    return strcasecmp(a.c_str(), b) == 0;
}

// The emulations close to the xterm and Linux console sequences: cursor,
// erase, scroll regions, 8 colours and the DEC modes.
bool NearXterm(int emulation) {
    // The range test relies on the numbers from VT100 to VT320 belonging only to the VT100, VT102,
    // VT220 and VT320 emulations. A new number placed between them would count as near xterm too.
    return emulation == EMU_ANSI || emulation == EMU_ANSI_BBS ||
           (emulation >= EMU_VT100 && emulation <= EMU_VT320);
}

// The tests run from the surest answer to the vaguest: this emulation's own type, another
// emulation's type, then the xterm and Linux names. For example, "ansi" under VT100 gives "ansi:
// matched by the SCO-ANSI emulation, not by this one."
std::string MatchNote(const std::string& name, int emulation) {
    const EmulationInfo* current = FindEmulation(emulation);
    if (current && SameName(name, current->terminalType)) return name + ": what this emulation is.";
    std::string others;
    // Collects all the emulations that share the type, so "vt100" under VT220 lists ANSI_BBS,
    // ANSI, VORIZU, VT100 and C-332.
    for (const EmulationInfo& e : kEmulations)
        if (SameName(name, e.terminalType))
            others += (others.empty() ? "" : ", ") + std::string(e.name);
    if (!others.empty())
        return name + ": matched by the " + others + " emulation, not by this one.";
    bool xterm = SameName(name, "xterm") || SameName(name, "xterm-256color");
    if (!xterm && !SameName(name, "linux")) return name + ": not a terminal the emulation knows.";
    if (!NearXterm(emulation)) return name + ": not matched by this emulation.";
    std::string note = name +
                       ": close, not exact: cursor, erase, scroll regions and 8 colours work; "
                       "the screen comes back after full-screen programs with Alternate screen on, "
                       "and htop and mc draw right with xterm sequences on";
    if (SameName(name, "xterm-256color"))
        note += "; 256 colours show as the nearest of 16 with xterm sequences on";
    return note + ".";
}

} // namespace

std::vector<std::string> TerminalTypeChoices() {
    std::vector<std::string> names;
    auto add = [&names](const char* n) {
        // Compares the text, not the pointers, and case matters. vt220 and ansi from kUnixTypes
        // are already in the list by then, so that array adds only xterm, xterm-256color and
        // linux.
        if (std::find(names.begin(), names.end(), n) == names.end()) names.emplace_back(n);
    };
    for (const EmulationInfo& e : kEmulations)
        add(e.terminalType);
    for (const char* n : kUnixTypes)
        add(n);
    return names;
}

std::string TerminalTypeNote(const std::string& name, int emulation, int sentLength) {
    if (name.empty()) {
        const EmulationInfo* e = FindEmulation(emulation);
        return std::string("Empty: the emulation's own name") +
               (e ? std::string(", ") + e->terminalType : "") + ", is sent.";
    }
    std::string note = MatchNote(name, emulation);
    // A sentLength of 0 or less turns this warning off. With 10, the 14 characters of
    // "xterm-256color" are reported as "xterm-256c".
    if (sentLength > 0 && int(name.size()) > sentLength)
        note += " Longer than the " + std::to_string(sentLength) +
                " characters sent: the host gets \"" + name.substr(0, size_t(sentLength)) + "\".";
    return note;
}
