/*
 * Puts the emulator back into its starting state, from parser and modes to colours, tab stops and
 * both screens. TerminalReset sets the plain fields, strips normalAttr, then derives the current,
 * saved and SCO renditions from it. The alternate screen follows because it copies normalAttr, and
 * the visible clear comes after that so it works on the main buffers.
 */
#include "video/zelvideo.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

void DefaultTabStops(EmulatorState* es) {
    std::memset(es->tabStops, ' ', sizeof(es->tabStops));
    // Stops fall on columns 8, 16 and so on up to 120, counted from 0; columns beyond 120 get
    // none.
    for (int c = 8; c <= 120; c += 8)
        es->tabStops[c] = 'x';
}

// A reset returns to the main screen and leaves the alternate one blank.
void ResetAlternateScreen(TerminalContext* ctx) {
    EmulatorState* es = ctx->emulator;
    if (es->altScreenActive) {
        // While the alternate screen is active, altChars and altAttrs hold the main one, so
        // swapping must come before they are blanked below.
        std::swap_ranges(ctx->chars, ctx->chars + kLiveCells, es->altChars);
        std::swap_ranges(ctx->attrs, ctx->attrs + kLiveCells, es->altAttrs);
        es->altScreenActive = 0;
    }
    std::memset(es->altChars, 0, sizeof es->altChars);
    std::fill(std::begin(es->altAttrs), std::end(es->altAttrs), ctx->blankAttr);
    es->altSavedCol = es->altSavedRow = 0;
    es->altSavedAttr = es->normalAttr;
}

} // namespace

void TerminalReset(TerminalContext* ctx) {
    EmulatorState* es = ctx->emulator;
    // The bottom margin is exclusive: with 24 rows the region covers rows 0 to 23.
    es->marginBottom = es->maxRows;
    es->activeCols = es->maxCols;
    es->marginTop = es->paramIndex = es->parserState = es->zmodemState = 0;
    es->cursorKeysApp = es->keypadApp = es->originMode = 0;
    es->insertMode = es->curCol = es->curRow = es->shiftedOut = 0;
    es->g0Set = es->g1Set = es->g0Uk = es->g1Uk = es->singleShiftPending = 0;
    es->upperHalf = es->singleShift = 0;
    es->utf8Decoder = Utf8Decoder{};
    es->hScrollOffset = es->keyboardLocked = 0;
    es->autoRepeat = 1;
    es->newLineMode = es->vt52Mode = es->blinkPhase = es->leds = 0;
    es->lineSingleWidth = 1;
    es->lineDoubleWidth = es->lineDoubleHeight = es->smoothScroll = es->c1Controls = 0;
    es->resumeState = es->captureBusy = es->forceCr = 0;
    es->dcsState = es->dcsLength = es->dcsParams[0] = es->dcsParams[1] = 0;
    es->locatorEvents = es->locatorMode = 0;
    es->bracketedPasteMode = 0;
    es->filterTop = es->filterLeft = es->filterBottom = es->filterRight = -1;
    es->filterSet = 0;
    es->wrapMode = 0;
    es->scoGraphicsColors = 0x7000000;
    // Read with the shifts in ChooseColours, 0x700000 gives background 7 and foreground 0.
    es->scoReverseColors = 0x700000;
    // RIS also returns to ASCII: the graphics bits leave the normal rendition
    // too, or every later SGR 0 would bring line drawing back.
    es->normalAttr &= 0x00FF7FFFu;
    es->attr = es->normalAttr;
    // ESC 8 before any ESC 7 restores the normal rendition, not black on black.
    es->savedAttr = es->normalAttr;
    es->scoNormalColors = int(es->normalAttr);
    es->foreground = 7;
    es->scoColorFlags = 0;
    es->savedBackground = ctx->palette[PALETTE_BACKGROUND];
    if (es->emulation == EMU_SCO_ANSI) {
        es->wrapMode = 1;
        ctx->autoWrap = 1;
        es->scoColorFlags = 2;
    }
    ResetAlternateScreen(ctx);
    ClearTheScreen(ctx);
    DefaultTabStops(es);
}
