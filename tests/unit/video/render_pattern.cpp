// A terminal window showing a colour test pattern and a DEC line-drawing
// box, fed through the emulator like host output. For people: run it under
// a display (or xvfb-run) and look; with --grab FILE it saves what the
// window shows and exits.
#include "platform/widget.h"
#include "platform/window.h"
#include "video/font.h"
#include "video/render.h"
#include "video/selection.h"
#include "video/zelvideo.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace {

// The context Proc works on, owned by main. It is null until the fonts exist and again once
// teardown begins, so each use in Proc tests it first: a message sent while the window is being
// created or destroyed must not reach a half-built context.
TerminalContext* terminal = nullptr;

LRESULT Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM) {
    switch (msg) {
    case WM_PAINT: {
        RECT r;
        HDC dc = BeginPaint(hwnd, &r);
        if (terminal) PaintTTY(hwnd, dc, terminal);
        EndPaint(hwnd, dc);
        if (terminal) ResetHighLight(hwnd, terminal);
        return 0;
    }
    case WM_TIMER:
        // Timer 4 drives the blink phase; other timer ids are ignored.
        if (wParam == 4 && terminal) DoBlinking(terminal);
        return 0;
    case WM_SETFOCUS:
        if (terminal) SetTTYFocus(hwnd, terminal);
        return 0;
    case WM_KILLFOCUS:
        if (terminal) KillTTYFocus(hwnd, terminal);
        return 0;
    case WM_CLOSE:
        // Only ends the message loop. The window itself lives until main calls DestroyWindow,
        // because the cleanup before that still needs hwnd.
        PostQuitMessage(0);
        return 0;
    }
    return 0;
}

// Fills entries 0-23: 0-7 are the dark colours, 8-15 the screen's own slots, and 16-23 the bright
// versions, so dark colour n has its bright partner at 16 + n. The order puts blue at 1 and red at
// 4, unlike SGR numbering, where 31 is red and 34 is blue.
void Palette(TerminalContext* ctx) {
    const COLORREF ansi[8] = {RGB(0, 0, 0),     RGB(0, 0, 170),    RGB(0, 170, 0),
                              RGB(0, 170, 170), RGB(170, 0, 0),    RGB(170, 0, 170),
                              RGB(170, 85, 0),  RGB(170, 170, 170)};
    for (int i = 0; i < 8; ++i) {
        ctx->palette[i] = ansi[i];
        // The OR works on each channel separately: 0 becomes 85 and 170 becomes 255, so blue (0,
        // 0, 170) turns into (85, 85, 255).
        ctx->palette[16 + i] = ansi[i] | RGB(85, 85, 85);
    }
    ctx->palette[8] = RGB(0, 0, 0);
    ctx->palette[9] = RGB(255, 255, 255);
    ctx->palette[10] = RGB(255, 255, 255);
    ctx->palette[11] = RGB(0, 255, 255);
    ctx->palette[12] = RGB(255, 255, 0);
    ctx->palette[13] = RGB(0, 0, 255);
    ctx->palette[14] = RGB(0, 0, 64);
    ctx->palette[15] = RGB(220, 220, 220);
}

std::string Pattern() {
    std::string s = "\x1b[2J\x1b[H Colour test pattern\r\n\r\n ";
    // Each swatch is six columns wide, so eight and the leading space take 49 of the 80 columns
    // and the row never wraps.
    for (int bg = 40; bg <= 47; ++bg)
        s += "\x1b[" + std::to_string(bg) + "m  " + std::to_string(bg) + "  ";
    // Resets before the line break so that the last colour does not carry into the next row.
    s += "\x1b[0m\r\n ";
    for (int fg = 30; fg <= 37; ++fg)
        s += "\x1b[" + std::to_string(fg) + "m  fg" + std::to_string(fg) + " ";
    s += "\x1b[0m\r\n ";
    for (int fg = 30; fg <= 37; ++fg)
        s += "\x1b[1;" + std::to_string(fg) + "m bold" + std::to_string(fg);
    s +=
        "\x1b[0m\r\n \x1b[4munderlined\x1b[0m \x1b[7mreverse\x1b[0m \x1b[5mblinking\x1b[0m\r\n\r\n";
    // SO (0x0e) and SI (0x0f) bracket the line-drawing letters. A hex escape takes in every hex
    // digit after it, so the character following one here must not be 0-9 or a-f.
    s += " \x0elqqqqqqqqqqwqqqqqqqqqqk\x0f\r\n";
    s += " \x0ex\x0f DEC box  \x0ex\x0f line draw\x0ex\x0f\r\n";
    s += " \x0etqqqqqqqqqqnqqqqqqqqqqu\x0f\r\n";
    s += " \x0ex          x          x\x0f\r\n";
    s += " \x0emqqqqqqqqqqvqqqqqqqqqqj\x0f\r\n";
    s += " scan lines \x0eopqrs\x0f  symbols \x0e`afgyz{|}~\x0f\r\n";
    return s;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const char* grab = argc == 3 && std::strcmp(argv[1], "--grab") == 0 ? argv[2] : nullptr;
    RegisterWindowClass("KelvaneClass", Proc);
    HWND hwnd = CreateWindowOf("KelvaneClass", "Kelvane rendering", nullptr, nullptr);
    auto ctx = std::make_unique<TerminalContext>();
    auto es = std::make_unique<EmulatorState>();
    auto chars = std::make_unique<unsigned char[]>(kLiveCells);
    auto attrs = std::make_unique<CellAttr[]>(kLiveCells);
    // The context only borrows the emulator state and both cell buffers; the unique_ptrs in main
    // must outlive every call that uses it.
    ctx->emulator = es.get();
    ctx->charsBase = ctx->chars = chars.get();
    ctx->attrsBase = ctx->attrs = attrs.get();
    ctx->rows = 24;
    ctx->cols = 80;
    ctx->scrollLines = 100;
    ctx->autoWrap = 1;
    ctx->blockCursor = 1;
    ctx->emulationSetting = EMU_VT100;
    ctx->logFont.lfHeight = -16;
    std::snprintf(ctx->logFont.lfFaceName, sizeof ctx->logFont.lfFaceName, "DejaVu Sans Mono");
    Palette(ctx.get());
    es->hwndNotify = hwnd;
    es->fastScroll = 1;
    auto* widget = new SurfaceWidget(hwnd);
    widget->setWindowTitle("Kelvane rendering");
    // A provisional size; the widget is resized to the text area once the fonts are installed.
    SetClientSize(hwnd, 80 * 10, 24 * 19);
    CreateTTYInfo(hwnd, ctx.get());
    InstallFont(ctx.get());
    // Copying the normal font's description keeps the height the same, so line-drawing glyphs
    // match the text around them.
    LogFont dec = ctx->logFont;
    std::snprintf(dec.lfFaceName, sizeof dec.lfFaceName, "decfnt");
    ctx->lineDrawFont = CreateFontFrom(dec);
    dec.lfUnderline = 1;
    ctx->lineDrawUnderlineFont = CreateFontFrom(dec);
    widget->resize(ctx->textWidth, ctx->textHeight);
    // Set before the window is shown and focused, so that the resulting paint and focus messages
    // find the context.
    terminal = ctx.get();
    SetEmulatorMode(es.get(), EMU_VT100);
    ctx->blankAttr = kNormalAttrVt;
    SetEmulatorDefaults(ctx.get(), int(ctx->blankAttr), ctx->rows, ctx->cols, ctx->scrollLines);
    ctx->connected = 1;
    ctx->caretVisible = 1;
    CreateTheCurser(hwnd, ctx.get());
    ShowWindow(hwnd, SW_SHOWNORMAL);
    SetFocus(hwnd);
    // G1 holds the special graphics; SO and SI switch to and from it.
    es->g1Set = 1;
    std::string data = Pattern();
    SetEmulatorData(ctx.get(), reinterpret_cast<unsigned char*>(data.data()), int(data.size()));
    if (grab) {
        // The callback runs from the message loop, which leaves time for painting first. Its
        // reference captures stay valid because main is still inside RunMessageLoop.
        QTimer::singleShot(1500, [&] {
            widget->grab().save(QString::fromLocal8Bit(grab));
            PostQuitMessage(0);
        });
    }
    int rc = RunMessageLoop();
    // Cleared before the fonts and screen state go, so that late messages do nothing.
    terminal = nullptr;
    RemoveFont(ctx.get());
    DestroyTTYInfo(hwnd, ctx.get());
    CloseEmulatorScreen(es.get());
    DestroyWindow(hwnd);
    return rc;
}
