#include "app/shell/line_fonts.h"

#include "app/settings/setting_values.h"
#include "platform/dc.h"
#include "video/context.h"
#include "video/zelvideo.h"

#include <strings.h>

namespace {

constexpr int kDefaultCharset = 1;
constexpr int kDefaultPitch = 0;

void replaceFont(HFONT* slot, const LogFont& lf) {
    if (*slot) DeleteFont(*slot);
    *slot = CreateFontFrom(lf);
}

// The line font for the current cell: decfnt at the cell's size, for every
// cell (the zelfont1 faces carry no shapes at the DEC letters). An 8 x 16
// cell draws its lines one pixel wider so that neighbours meet.
LogFont lineFontFor(const TerminalContext* ctx) {
    LogFont lf;
    if (!ctx->emulator->trueTypeFont) lf = ctx->logFont;
    lf.lfCharSet = kDefaultCharset;
    lf.lfPitchAndFamily = kDefaultPitch;
    lf.lfWeight = FW_NORMAL;
    lf.lfWidth = ctx->charWidth;
    lf.lfHeight = ctx->charHeight;
    if (ctx->charWidth == 8 && ctx->charHeight == 16) lf.lfWidth = 9;
    CopyBounded(lf.lfFaceName, sizeof lf.lfFaceName, "decfnt");
    return lf;
}

bool faceIs(const LogFont& lf, const char* face) {
    return strcasecmp(lf.lfFaceName, face) == 0;
}

} // namespace

void DeriveLineFonts(TerminalContext* ctx) {
    LogFont lf = lineFontFor(ctx);
    lf.lfUnderline = 0;
    replaceFont(&ctx->lineDrawFont, lf);
    lf.lfUnderline = 1;
    replaceFont(&ctx->lineDrawUnderlineFont, lf);
    lf.lfUnderline = 0;
    CopyBounded(lf.lfFaceName, sizeof lf.lfFaceName, "MS Linedraw");
    replaceFont(&ctx->altLineDrawFont, lf);
    EmulatorState* es = ctx->emulator;
    es->lineDrawMode = faceIs(ctx->logFont, "zel_vga") ? 1 : 0;
    es->poundLatin1 = ctx->logFont.lfCharSet == 0 || faceIs(ctx->logFont, "zel_132") ? 1 : 0;
}

void ResetScreenFonts(HWND hwnd, TerminalContext* ctx) {
    ResetTTYScreen(hwnd, ctx);
    DeriveLineFonts(ctx);
}
