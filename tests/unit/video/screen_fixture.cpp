/*
 * Builds a real window around a terminal context and an emulator state, so tests can fill cells
 * and then read the pixels painted for them. Tests write character and attribute buffers that the
 * context only points into, and nothing shows until a paint or Refresh runs. The pixel helpers all
 * go through Cell, which cuts one cell out of the window's back buffer using the context's current
 * font and bar sizes.
 */
#include "screen_fixture.h"

#include "video/font.h"
#include "video/render.h"
#include "video/zelvideo.h"

#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

// Paints as the main window does: the whole screen from the buffers.
LRESULT TestWindowProc(HWND hwnd, UINT msg, WPARAM, LPARAM) {
    auto* ctx = static_cast<TerminalContext*>(GetWindowData(hwnd));
    if (msg == WM_PAINT && ctx) {
        // Counted only once SetWindowData has attached a context, so paints during window creation
        // leave the count alone.
        ++PaintMessages();
        RECT r;
        HDC dc = BeginPaint(hwnd, &r);
        PaintTTY(hwnd, dc, ctx);
        EndPaint(hwnd, dc);
    }
    return 0;
}

void SetFace(LogFont& lf, const char* face) {
    std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", face);
}

} // namespace

// One counter serves every test in the process and nothing here resets it; callers can zero it
// through the reference or compare before and after.
int& PaintMessages() {
    static int count = 0;
    return count;
}

COLORREF TestPaletteEntry(int i) {
    // Red rises by 10 per index, so entries stay distinct while it fits a byte, up to index 25.
    // Entry 3 is (35, 228, 111).
    return RGB(10 * i + 5, 255 - 9 * i, (i * 37) & 0xff);
}

void ScreenFixture::SetUp() {
    // A writable array, because mkdtemp replaces the X's in place.
    char dir[] = "/tmp/kelvane-render-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    tempDir = dir;
    setenv("TMPDIR", dir, 1);
    RegisterWindowClass("RenderTestClass", TestWindowProc);
    hwnd = CreateWindowOf("RenderTestClass", "render test", nullptr, nullptr);
    ASSERT_NE(hwnd, nullptr);
    // Leaves room for 132 columns of up to 9 pixels each (1188).
    SetClientSize(hwnd, 1200, 900);
    ctx = std::make_unique<TerminalContext>();
    es = std::make_unique<EmulatorState>();
    chars = std::make_unique<unsigned char[]>(kLiveCells);
    attrs = std::make_unique<CellAttr[]>(kLiveCells);
    ctx->emulator = es.get();
    ctx->charsBase = ctx->chars = chars.get();
    ctx->attrsBase = ctx->attrs = attrs.get();
    ctx->rows = 24;
    ctx->cols = 132;
    ctx->blockCursor = 1;
    for (int i = 0; i < kPaletteSize; ++i)
        ctx->palette[i] = TestPaletteEntry(i);
    ctx->blankAttr = kNormalAttrVt;
    ctx->logFont.lfHeight = -16;
    SetFace(ctx->logFont, "DejaVu Sans Mono");
    SetEmulatorMode(es.get(), EMU_VT100);
    es->attr = es->normalAttr = kNormalAttrVt;
    CreateTTYInfo(hwnd, ctx.get());
    SetWindowData(hwnd, ctx.get());
    InstallFont(ctx.get());
    // A copy, so logFont keeps the normal face for later rebuilds.
    LogFont dec = ctx->logFont;
    SetFace(dec, "decfnt");
    ctx->lineDrawFont = CreateFontFrom(dec);
    dec.lfUnderline = 1;
    ctx->lineDrawUnderlineFont = CreateFontFrom(dec);
    es->marginBottom = es->maxRows = ctx->rows;
    es->maxCols = es->activeCols = ctx->cols;
}

void ScreenFixture::TearDown() {
    // GoogleTest runs TearDown even after a failed assertion in SetUp, so either pointer may still
    // be null. The context must outlive the window, which holds a raw pointer to it.
    if (ctx) {
        RemoveFont(ctx.get());
        DestroyTTYInfo(hwnd, ctx.get());
        CloseEmulatorScreen(es.get());
    }
    if (hwnd) DestroyWindow(hwnd);
    std::string cmd = tempDir;
    rmdir(cmd.c_str());
}

void ScreenFixture::UseNormalFace(const char* face, int charSet) {
    SetFace(ctx->logFont, face);
    ctx->logFont.lfCharSet = charSet;
    ResetTTYScreen(hwnd, ctx.get());
}

void ScreenFixture::Put(int row, int col, unsigned char ch, CellAttr a) {
    ctx->chars[CellIndex(row, col)] = ch;
    ctx->attrs[CellIndex(row, col)] = a;
}

void ScreenFixture::Refresh() {
    HDC dc = GetDC(hwnd);
    RefreshScreen(hwnd, dc, ctx.get(), 0, ctx->rows, 0, kRowStride);
    ReleaseDC(hwnd, dc);
}

const QImage& ScreenFixture::Screen() const {
    return *WindowBackBuffer(hwnd);
}

QImage ScreenFixture::Cell(int row, int col) const {
    // Rows start below both bars. The copy is deep, so a cell taken now keeps its pixels after
    // later painting.
    int top = ctx->toolbarHeight + ctx->buttonBarHeight;
    return Screen().copy(col * ctx->charWidth, top + row * ctx->charHeight, ctx->charWidth,
                         ctx->charHeight);
}

int ScreenFixture::CountInCell(int row, int col, COLORREF color) const {
    QImage cell = Cell(row, col);
    // COLORREF and QRgb order their channels differently, hence the rebuild; the mask below then
    // leaves alpha out of the comparison.
    QRgb want = qRgb(GetRValue(color), GetGValue(color), GetBValue(color));
    int n = 0;
    for (int y = 0; y < cell.height(); ++y)
        for (int x = 0; x < cell.width(); ++x)
            if ((cell.pixel(x, y) & 0xffffff) == (want & 0xffffff)) ++n;
    return n;
}

bool ScreenFixture::CellRowIs(int row, int col, int y, COLORREF color) const {
    QImage cell = Cell(row, col);
    QRgb want = qRgb(GetRValue(color), GetGValue(color), GetBValue(color));
    for (int x = 0; x < cell.width(); ++x)
        if ((cell.pixel(x, y) & 0xffffff) != (want & 0xffffff)) return false;
    return true;
}
