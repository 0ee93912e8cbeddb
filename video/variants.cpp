#include "video/variants.h"

#include "video/engine.h"
#include "video/notify.h"
#include "video/screen.h"
#include "video/session_view.h"

#include "platform/window.h"

// Direct cursor addressing, the SCO column move and the CSI = definition
// and capture finals are complete here; the VT52, SCO-ANSI, VORIZU and IBM-3101 commands are
// placeholders that consume their bytes and change nothing yet.

void VariantEscapeFinal(TerminalContext*, unsigned char) {}
void VariantCsiFinal(TerminalContext*, unsigned char) {}
// CSI n ' in SCO-ANSI: the parameter is a 0-based column.
void VariantScoColumn(TerminalContext* ctx) {
    EmulatorState* es = ctx->emulator;
    MoveCursor(ctx, es->curRow, es->params[0] < 0 ? 0 : es->params[0]);
}
void VariantScreenHeightMode(TerminalContext*, int) {}
CellAttr VariantSgrColor(TerminalContext*, CellAttr a, int) {
    return a;
}

void Ibm3101Escape(TerminalContext* ctx, unsigned char b) {
    EmulatorState* es = ctx->emulator;
    es->parserState = PS_GROUND;
    if (b == 3) {
        es->parserState = PS_IBM_ATTRIBUTE;
    } else if (b == '[') {
        ClearParams(es);
        es->parserState = PS_CSI;
    } else if (b == 'Y') {
        es->parserState = PS_CURSOR_ROW;
    }
}

void Ibm3101Attribute(TerminalContext* ctx, unsigned char) {
    ctx->emulator->parserState = PS_GROUND;
}

void ScoColorByte(TerminalContext* ctx, unsigned char b) {
    EmulatorState* es = ctx->emulator;
    if (RunInSequenceControl(ctx, b)) return;
    if (b >= '0' && b <= '9') {
        AddParamDigit(es, b);
    } else if (b == ';') {
        NextParam(es);
    } else {
        es->parserState = PS_GROUND;
    }
}

// A coordinate outside its range leaves that coordinate as it was.
void DirectCursorRow(TerminalContext* ctx, unsigned char b) {
    EmulatorState* es = ctx->emulator;
    int row = int(b) - 32;
    if (row >= 0 && row <= es->configRows) es->curRow = row;
    es->parserState = PS_CURSOR_COL;
}

void DirectCursorCol(TerminalContext* ctx, unsigned char b) {
    EmulatorState* es = ctx->emulator;
    int col = int(b) - 32;
    if (col >= 0 && col <= es->activeCols) es->curCol = col;
    es->parserState = PS_GROUND;
    CaretFollows(ctx);
}

namespace {

constexpr UINT kStatusSetText = WM_USER + 1;
constexpr WPARAM kTitleField = 6;

void StartCapture(EmulatorState* es, int kind) {
    es->captureKind = kind;
    es->titleText[0] = 0;
    es->titleLength = 0;
    es->captureBusy = 1;
    es->resumeState = PS_TITLE_CAPTURE;
    es->parserState = PS_TITLE_CAPTURE;
}

void EndCapture(TerminalContext* ctx) {
    EmulatorState* es = ctx->emulator;
    if (es->captureKind == 0) {
        HWND bar = SessionStatusBar(ctx);
        if (bar) SendMessage(bar, kStatusSetText, kTitleField, LPARAM(es->titleText));
    } else {
        SendNotify(es, NOTIFY_KEY_DEFINITION, 6);
    }
    es->parserState = es->resumeState = es->captureBusy = 0;
}

} // namespace

void EqualsFinal(TerminalContext* ctx, unsigned char b) {
    EmulatorState* es = ctx->emulator;
    switch (b) {
    case 'K':
    case 'k':
        es->captureKind = b == 'k';
        es->parserState = PS_KEY_NUMBER;
        break;
    case 'M':
    case 'm':
        StartCapture(es, b == 'm');
        break;
    case 'S':
        EndCapture(ctx);
        break;
    default:
        break; // consumed; the state stays
    }
}
