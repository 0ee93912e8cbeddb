#include "video/zelvideo.h"

#include <cstring>

namespace {

void DefaultTabStops(EmulatorState* es) {
    std::memset(es->tabStops, ' ', sizeof(es->tabStops));
    for (int c = 8; c <= 120; c += 8)
        es->tabStops[c] = 'x';
}

} // namespace

void TerminalReset(TerminalContext* ctx) {
    EmulatorState* es = ctx->emulator;
    es->marginBottom = es->maxRows;
    es->activeCols = es->maxCols;
    es->marginTop = es->paramIndex = es->parserState = es->zmodemState = 0;
    es->cursorKeysApp = es->keypadApp = es->originMode = 0;
    es->savedAttr = 0;
    es->insertMode = es->curCol = es->curRow = es->shiftedOut = 0;
    es->g0Set = es->g1Set = es->g0Uk = es->g1Uk = es->singleShiftPending = 0;
    es->hScrollOffset = es->keyboardLocked = 0;
    es->autoRepeat = 1;
    es->newLineMode = es->vt52Mode = es->blinkPhase = es->leds = 0;
    es->lineSingleWidth = 1;
    es->lineDoubleWidth = es->lineDoubleHeight = es->smoothScroll = es->c1Controls = 0;
    es->resumeState = es->captureBusy = es->forceCr = 0;
    es->dcsState = es->dcsLength = es->dcsParams[0] = es->dcsParams[1] = 0;
    es->locatorEvents = es->locatorMode = 0;
    es->filterTop = es->filterLeft = es->filterBottom = es->filterRight = -1;
    es->filterSet = 0;
    es->wrapMode = 0;
    es->scoGraphicsColors = 0x7000000;
    es->scoReverseColors = 0x700000;
    // RIS also returns to ASCII: the graphics bits leave the normal rendition
    // too, or every later SGR 0 would bring line drawing back.
    es->normalAttr &= 0x00FF7FFFu;
    es->attr = es->normalAttr;
    es->scoNormalColors = int(es->normalAttr);
    es->foreground = 7;
    es->scoColorFlags = 0;
    es->savedBackground = ctx->palette[PALETTE_BACKGROUND];
    if (es->emulation == EMU_SCO_ANSI) {
        es->wrapMode = 1;
        ctx->autoWrap = 1;
        es->scoColorFlags = 2;
    }
    ClearTheScreen(ctx);
    DefaultTabStops(es);
}
