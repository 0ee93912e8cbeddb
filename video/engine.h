// The escape-sequence engine behind SetEmulatorData: parser states and the
// per-state byte handlers. Command sets (ansi, vt220, variants) are called
// from here and change parserState to continue a sequence.
#pragma once
#include "video/context.h"

// Parser states. Ground, escape and parameters are served first; every
// later state is served in the order of the state table in engine.cpp,
// which is also what tells a live state from a stale one.
enum : int {
    PS_GROUND = 0,
    PS_ESCAPE = 1,
    PS_CSI = 2,
    PS_ESC_HASH = 3,
    PS_DESIGNATE_G0 = 4,
    PS_DESIGNATE_G1 = 5,
    PS_CURSOR_ROW = 6,
    PS_CURSOR_COL = 7,
    PS_IBM_ATTRIBUTE = 8,
    PS_LOCATOR_FINAL = 9,
    PS_QUOTE_FINAL = 23,
    PS_SKIP_ONE = 24,
    PS_SPACE_FINAL = 25,
    PS_EQUALS_FINAL = 26,
    PS_KEY_NUMBER = 27,
    PS_KEY_TEXT = 28,
    PS_TITLE_CAPTURE = 29,
    PS_HOST_STRING = 33,
    PS_DCS_DATA = 34,
    PS_SCO_COLOR = 35,
};

// The C0 controls the parser acts on.
constexpr unsigned char kEtx = 0x03; // IBM 3101: ESC ETX starts an attribute
constexpr unsigned char kEnq = 0x05;
constexpr unsigned char kBel = 0x07;
constexpr unsigned char kBs = 0x08;
constexpr unsigned char kHt = 0x09;
constexpr unsigned char kLf = 0x0A;
constexpr unsigned char kVt = 0x0B;
constexpr unsigned char kFf = 0x0C;
constexpr unsigned char kCr = 0x0D;
constexpr unsigned char kSo = 0x0E;
constexpr unsigned char kSi = 0x0F;
constexpr unsigned char kCan = 0x18;
constexpr unsigned char kEsc = 0x1B;
// The C1 controls taken while 8-bit controls are on.
constexpr unsigned char kDcs8 = 0x90;
constexpr unsigned char kCsi8 = 0x9B;
constexpr unsigned char kSt8 = 0x9C;
constexpr int kParamLast = kMaxParams - 1; // 256
constexpr int kHostStringMax = 2046;
constexpr int kDcsDataMax = 1022;
constexpr int kTitleMax = 255;

// params[0..5] = -1, paramIndex = 0; later slots are cleared as they are reached.
void ClearParams(EmulatorState* es);
// One digit into the current parameter, saturating at INT_MAX.
void AddParamDigit(EmulatorState* es, unsigned char digit);
// ';': next parameter, at most 257 of them.
void NextParam(EmulatorState* es);

// A column switch for the window, sent once when the block is done.
void OweColumns(EmulatorState* es, int columns);

// Ground-state control character (below 0x20).
void ControlChar(TerminalContext* ctx, unsigned char b);
// BS, CR and LF inside a sequence run as in the ground state.
bool RunInSequenceControl(TerminalContext* ctx, unsigned char b);
void ZmodemDetect(EmulatorState* es, unsigned char b);
