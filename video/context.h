// The two records the terminal library shares with the main program, the
// cell attribute bits and the emulation numbers. Both sides read and write
// these fields directly, so member order and widths are part of the
// library's interface: add nothing in the middle.
#pragma once
#include "platform/types.h"
#include "video/utf8_decode.h"
#include "video/window_services.h"

#include <cstdint>
#include <cstdio>

// Every buffer row is 132 cells wide whatever the columns in use.
constexpr int kRowStride = 132;
constexpr int kLiveRows = 51;
constexpr int kSavedRows = 50;
constexpr int kLiveCells = kLiveRows * kRowStride; // 6,732
constexpr int kSavedCells = kSavedRows * kRowStride;
constexpr int kMaxParams = 257;
constexpr int kPaletteSize = 24;

// What each palette entry colours. The attribute's colour nibbles index
// the table directly: 0-7 the ANSI colours, 8-15 the named slots below,
// and the bright rule takes 8-15 of the SCO nibbles to 16-23.
enum : int {
    PALETTE_ANSI_FIRST = 0,         // 0-7: black, blue, green, cyan, red, magenta, brown, white
    PALETTE_REVERSE = 8,            // reverse video text
    PALETTE_REVERSE_BG = 9,         // reverse video background
    PALETTE_BOLD = 10,              // bold text
    PALETTE_UNDERLINE = 11,         // underlined text
    PALETTE_BLINK = 12,             // blinking text
    PALETTE_CONCEALED = 13,         // concealed text
    PALETTE_BACKGROUND = 14,        // the screen background
    PALETTE_NORMAL = 15,            // normal text
    PALETTE_ANSI_BRIGHT_FIRST = 16, // 16-23: the ANSI colours brightened
};

using CellAttr = std::uint32_t;
static_assert(sizeof(CellAttr) == 4, "CellAttr is exactly 32 bits");

// CellAttr bits.
enum : CellAttr {
    ATTR_FG_MASK = 0x0000000Fu,
    ATTR_BG_MASK = 0x000000F0u,
    ATTR_PCGRAPH = 0x00000100u,
    ATTR_REVERSE = 0x00000200u,
    ATTR_BOLD = 0x00000400u,
    ATTR_SELECTED = 0x00000800u,
    ATTR_UNDERLINE = 0x00001000u,
    ATTR_BLINK = 0x00002000u,
    ATTR_PROTECTED = 0x00004000u,
    ATTR_GRAPHICS = 0x00008000u,
    ATTR_SCO_REV_FG = 0x000F0000u,
    ATTR_SCO_REV_BG = 0x00F00000u,
    ATTR_SCO_GR_FG = 0x0F000000u,
    ATTR_SCO_GR_BG = 0xF0000000u,
};

// Normal renditions: background 14 and foreground 15 for the VT and ANSI
// emulations, white on black for SCO-ANSI.
constexpr CellAttr kNormalAttrVt = 239;
constexpr CellAttr kNormalAttrSco = 7;

// Emulation numbers (6 to 9 are unused).
enum : int {
    EMU_ANSI_BBS = 1,
    EMU_ANSI = 2,
    EMU_SCO_ANSI = 3,
    EMU_VORIZU = 4,
    EMU_BA80 = 5,
    EMU_VT52 = 10,
    EMU_VT100 = 11,
    EMU_VT102 = 12,
    EMU_VT220 = 13,
    EMU_VT320 = 14,
    EMU_C332 = 15,
    EMU_IBM3101 = 16,
};

struct EmulatorState;
struct SessionRecord; // the application's session record, defined in app/

// One saved line of the scrollback list, oldest to newest.
struct ScrollbackLine {
    void* lineMem;        // own block; unused with ordinary allocation
    ScrollbackLine* next; // newer
    ScrollbackLine* prev; // older
    unsigned char chars[kRowStride];
    CellAttr attrs[kRowStride];
};

struct TerminalContext {
    unsigned char holdChars[kSavedCells];
    CellAttr holdAttrs[kSavedCells];
    void* contextMem;
    void* sessionMem;
    void* emulatorMem;
    void* charsMem;
    void* attrsMem;
    EmulatorState* emulator;
    SessionRecord* session;
    int keyQueueCount;
    void* keyQueueHead;
    int keyQueueBusy;
    int hasFocus;
    int connected;
    std::int16_t caretVisible;
    std::int16_t blockCursor;
    HFONT currentFont;
    HFONT normalFont;
    HFONT underlineFont;
    HFONT lineDrawFont;
    HFONT lineDrawUnderlineFont;
    HFONT savedDcFont;
    HFONT altLineDrawFont;
    LOGFONT logFont;
    LOGFONT logFont132;
    LOGFONT logFont80;
    LOGFONT wideLogFont;
    LOGFONT tallLogFont;
    HWND window;
    void* appInstance;
    HBRUSH frameBrush;
    HBRUSH backgroundBrush;
    std::FILE* captureFile;
    CellAttr blankAttr;
    int rows;
    int cols;
    int fontHeight;
    int textWidth;
    int textHeight;
    int frameWidth;
    int frameHeight;
    COLORREF palette[kPaletteSize];
    int hasVScroll;
    int hasHScroll;
    int menuHeight;
    int toolbarOn;
    int statusHeight;
    int toolbarHeight;
    int buttonBarHeight;
    int bellOn;
    int bellRang;
    int portReadSuspended;
    int connectionType;
    int emulationSetting;
    int abortReceive;
    int discardInput;
    int scrollBottom;
    unsigned char* chars;
    CellAttr* attrs;
    unsigned char* charsBase;
    CellAttr* attrsBase;
    int viewBackLines;
    int caretCol;
    int caretRow;
    int charWidth;
    int charHeight;
    int firewall;
    int scrollLines;
    int scrollPos;
    int directLine;
    int portHandle;
    int toneDial;
    int backSpaceSendsDel;
    int dialing;
    int dialTime;
    int baud;
    int localEcho;
    int newLineSend;
    int autoWrap;
    std::uint8_t port;
    std::uint8_t byteSize;
    std::uint8_t flowControl;
    std::uint8_t parity;
    std::uint8_t stopBits;
};

// Host-loaded function keys for one keyboard mode (F1 to F12).
struct HostKeyMode {
    std::int32_t lengths[12];
    unsigned char defs[12][256];
};

struct EmulatorState {
    HWND hwndNotify;
    ScrollbackLine* scrollbackOldest;
    ScrollbackLine* scrollbackNewest;
    COLORREF savedBackground;
    CellAttr attr;
    CellAttr eraseAttr;
    CellAttr savedAttr;
    int foreground;
    CellAttr normalAttr;
    int refreshPending;
    int windowCount;
    int newLineMode;
    int autoRepeat;
    int blinkPhase;
    int leds;
    int singleShiftPending;
    int singleShift;
    int upperHalf;
    int g0Set;
    int g1Set;
    int shiftedOut;
    int g0Uk;
    int g1Uk;
    int c1Controls;
    int printMatchLength;
    int configCols;
    int configRows;
    int boldOverride;
    int lineSingleWidth;
    int lineDoubleWidth;
    int lineDoubleHeight;
    int vt52Mode;
    int emulationBase;
    int emulation;
    int keyboardLocked;
    int hScrollOffset;
    int activeCols;
    int scrollbackCapacity;
    int scrollbackCount;
    int smoothScroll;
    int curCol;
    int curRow;
    int savedCol;
    int savedRow;
    int wrapMode;
    int cursorKeysApp;
    int keypadApp;
    int insertMode;
    int parserState;
    int captureBusy;
    int zmodemState;
    int marginTop;
    int marginBottom;
    int originMode;
    int paramIndex;
    int forceLf;
    int forceCr;
    int lineMode;
    int fastScroll;
    int hold;
    int heldLength;
    unsigned char* heldData;
    int lineDrawMode;
    int trueTypeFont;
    int poundLatin1;
    int lineModeLength;
    unsigned char lineModeBuffer[256];
    unsigned char lineChars[512];
    CellAttr lineAttrs[kRowStride];
    unsigned char hostString[2048];
    int hostStringLength;
    std::FILE* logFile;
    int logging;
    int printMode;
    int maxCols;
    int maxRows;
    int params[kMaxParams];
    int mapAllowed;
    int mapLoaded;
    unsigned char videoMap[256];
    unsigned char keyMap[256];
    unsigned char keyMapReference[256];
    int locatorMode;
    int locatorEvents;
    int locatorUnits;
    int filterTop;
    int filterLeft;
    int filterBottom;
    int filterRight;
    int filterSet;
    int dcsState;
    int dcsLength;
    int dcsParams[3];
    int dcsKind;
    unsigned char dcsData[1024];
    // Modes in the order unshifted, shifted, Alt unshifted, Alt shifted.
    HostKeyMode hostKeys[4];
    int scoColorFlags;
    int scoReverseColors;
    int scoGraphicsColors;
    int scoNormalColors;
    int keyDefNumber;
    int keyDefRemaining;
    int keyDefLength;
    unsigned char keyDefText[256];
    int captureKind;
    int resumeState;
    int titleLength;
    unsigned char titleText[256];
    unsigned char tabStops[kRowStride];
    char answerback[31];
    char emulationName[21];
    char terminalType[21];
    char termId[103];
    int printDetect[8];
    unsigned char printPending[256];
    int printLength;
    unsigned char printBuffer[2048];
    // Options the original record lacks, zero for the old behaviour.
    int altScreenAllowed;   // CSI ? 47/1047/1048/1049 are honoured
    int reverseSwapsColors; // SGR 7 exchanges the cell's own colours
    int altScreenActive;    // the alternate screen is showing
    int altSavedCol;        // the cursor saved by CSI ? 1048/1049
    int altSavedRow;
    CellAttr altSavedAttr;
    int bracketedPasteAllowed; // CSI ? 2004 is honoured
    int bracketedPasteMode;    // the host asked for pastes in ESC [200~ ... ESC [201~
    // The screen not showing: the main one while the alternate is up.
    unsigned char altChars[kLiveCells];
    CellAttr altAttrs[kLiveCells];
    // The host's text is UTF-8: decoded before it reaches the cells.
    int utf8Mode;
    Utf8Decoder utf8Decoder; // a character begun at the end of a block
    int xtermSequences;      // CHA, VPA, HPA, REP, back-colour erase, 256-colour SGR
    // Inside SetEmulatorData the window hears of changed rows (one bit a
    // row) and of the caret's cell once, at the end of the block, not after
    // every run of text.
    std::uint64_t dirtyRows;
    int dataDepth; // SetEmulatorData calls now running
    int caretOwed; // the caret's new cell is not yet shown
};
static_assert(kLiveRows <= 64, "one dirty bit per live row");

// Cell index of (row, col) in any buffer.
constexpr int CellIndex(int row, int col) {
    return row * kRowStride + col;
}
