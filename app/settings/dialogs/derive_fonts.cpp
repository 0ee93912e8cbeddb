/*
 * Works out the fonts a window needs beyond its host font, all from logFont and the cell size in
 * the context. DeriveFonts resets the screen first, then sets the wide and tall descriptions at
 * multiples of the cell: an 8x16 cell gives a tall font of 16x32. It then hands over to
 * DeriveLineDrawFonts, which can also run alone and builds the plain, underlined and alternate
 * line-drawing fonts from one description. The context owns those three handles, and each rebuild
 * replaces them.
 */
#include "app/settings/dialogs/derive_fonts.h"

#include "video/context.h"
#include "video/zelvideo.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kDefaultCharset = 1;
constexpr int kDefaultPitch = 0;

void setFace(LogFont* lf, const char* face) {
    std::snprintf(lf->lfFaceName, sizeof lf->lfFaceName, "%s", face);
}

void replaceFont(HFONT* slot, const LogFont& lf) {
    // The old handle is freed before its slot is overwritten, or each font change would leak one.
    // An empty slot is skipped.
    if (*slot) DeleteFont(*slot);
    *slot = CreateFontFrom(lf);
}

} // namespace

LogFont LineDrawFontFor(const LogFont& host, int trueType, int cellWidth, int cellHeight) {
    LogFont lf = trueType ? LogFont{} : host;
    lf.lfCharSet = kDefaultCharset;
    lf.lfPitchAndFamily = kDefaultPitch;
    lf.lfWidth = cellWidth;
    lf.lfHeight = cellHeight;
    lf.lfWeight = FW_NORMAL;
    lf.lfUnderline = 0;
    // Every cell draws DEC graphics with decfnt: our zel_oem_linedraw is a
    // copy of the text face and has no shapes at the DEC letters.
    setFace(&lf, "decfnt");
    if (cellWidth == 8 && cellHeight == 16) lf.lfWidth = 9;
    return lf;
}

void DeriveLineDrawFonts(TerminalContext* ctx) {
    EmulatorState* es = ctx->emulator;
    LogFont line = LineDrawFontFor(ctx->logFont, es->trueTypeFont, ctx->charWidth, ctx->charHeight);
    replaceFont(&ctx->lineDrawFont, line);
    LogFont underlined = line;
    underlined.lfUnderline = 1;
    replaceFont(&ctx->lineDrawUnderlineFont, underlined);
    LogFont alt = line;
    if (std::strcmp(alt.lfFaceName, "decfnt") == 0) setFace(&alt, "MS Linedraw");
    replaceFont(&ctx->altLineDrawFont, alt);
    es->lineDrawMode = std::strcmp(ctx->logFont.lfFaceName, "zel_vga") == 0 ? 1 : 0;
    es->poundLatin1 =
        ctx->logFont.lfCharSet == 0 || std::strcmp(ctx->logFont.lfFaceName, "zel_132") == 0 ? 1 : 0;
}

void DeriveFonts(TerminalContext* ctx) {
    ctx->logFont.lfHeight = std::abs(ctx->logFont.lfHeight);
    // The cell size is read from ctx after this call, so the reset must stay ahead of the lines
    // below.
    ResetTTYScreen(ctx->window, ctx);
    ctx->wideLogFont = ctx->logFont;
    ctx->wideLogFont.lfWidth = 2 * ctx->charWidth;
    ctx->wideLogFont.lfHeight = ctx->charHeight;
    ctx->tallLogFont = ctx->logFont;
    ctx->tallLogFont.lfWidth = 2 * ctx->charWidth;
    ctx->tallLogFont.lfHeight = 2 * ctx->charHeight;
    DeriveLineDrawFonts(ctx);
    ctx->fontHeight = ctx->logFont.lfHeight;
}
