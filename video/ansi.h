// The ANSI and VT100 command set shared by every emulation: escape finals,
// control-sequence finals, ESC #, modes, SGR and the scroll region. Each
// final has its own function; emulation-specific finals call into vt220.h
// and variants.h.
#pragma once
#include "video/context.h"

#include <span>

// One control-sequence final: what the dispatch runs and what the sequence
// page lists (mnemonic, one-line effect, the standard that defines it).
struct CsiCommand {
    unsigned char final;
    const char* mnemonic;
    const char* effect;
    const char* reference;
    void (*run)(TerminalContext* ctx);
};

// One escape final (ESC and one byte): the same for the escape dispatch.
struct EscCommand {
    unsigned char final;
    const char* mnemonic;
    const char* effect;
    const char* reference;
    void (*run)(TerminalContext* ctx, unsigned char final);
};
// Every escape final acted on, in byte order (IBM 3101 has its own).
std::span<const EscCommand> EscCommands();

// Every accepted final, in byte order.
std::span<const CsiCommand> CsiCommands();
// The command of a final, or nullptr: the byte ends the sequence unheard.
const CsiCommand* FindCsiCommand(unsigned char final);

// State 1: one escape final.
void AnsiEscapeFinal(TerminalContext* ctx, unsigned char b);
// A control-sequence final through the table; the parser is already back
// in the ground state.
void AnsiCsiFinal(TerminalContext* ctx, unsigned char b);
// The same for the final 'm', without the table look-up.
void AnsiSgrFinal(TerminalContext* ctx);
// CSI H itself, for parameters that hold no private marker.
void AnsiCursorPosition(TerminalContext* ctx);
// State 3, after ESC #.
void AnsiEscHash(TerminalContext* ctx, unsigned char b);

// The SGR values acted on, for the sequence page.
struct SgrValue {
    const char* values;
    const char* effect;
};
std::span<const SgrValue> SgrValues();

// SGR: one value applied to an attribute.
CellAttr ApplySgrValue(TerminalContext* ctx, CellAttr a, int v);
// Values applied to the current attribute in turn, each as ApplySgrValue.
void ApplySgrValues(TerminalContext* ctx, const int* values, int count);
// Reverse video in the reverse-video colour slots, whatever the swap option.
CellAttr ReverseVideoSlots(TerminalContext* ctx, CellAttr a);
// Graphics rendition on and off; both also change normalAttr.
CellAttr GraphicsOn(TerminalContext* ctx);
CellAttr GraphicsOff(TerminalContext* ctx);

// One mode of CSI h / CSI l (set 1, reset 0).
struct ModeCommand {
    int mode;
    const char* mnemonic;
    const char* effect; // when set
    const char* reference;
    void (*set)(TerminalContext* ctx, int value);
};
std::span<const ModeCommand> AnsiModes();
std::span<const ModeCommand> PrivateModes();

// CSI h and l with value 1 and 0.
void SetModes(TerminalContext* ctx, int value);
// CSI r.
void SetScrollRegion(TerminalContext* ctx);
// ESC c: the terminal reset; the scrollback stays.
void ResetTerminalFromHost(TerminalContext* ctx);
