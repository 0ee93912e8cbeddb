// The sixteen toolbar pictures (32 x 32), drawn from rectangles and lines
// so the program ships no bitmap of anyone else's. Picture n is slot n's.
#include "app/shell/toolbar.h"
#include "platform/dc.h"

namespace {

// Black is also the default edge colour of Pen::box.
constexpr COLORREF kBlack = RGB(0, 0, 0), kWhite = RGB(255, 255, 255), kGrey = RGB(128, 128, 128),
                   kBlue = RGB(0, 0, 160), kRed = RGB(192, 0, 0), kGreen = RGB(0, 128, 0),
                   kYellow = RGB(224, 192, 0), kCyan = RGB(0, 160, 160);

// Shifts picture coordinates to the picture's place in dc, so the painters below can work from (0,
// 0) at its top left. Later calls paint over earlier ones, which makes the order of calls part of
// each drawing.
struct Pen {
    HDC dc;
    int x, y;
    // r and b lie just outside the box, so the edge runs along r - 1 and b - 1: box(4, 3, 20, 23)
    // takes columns 4 to 19 and rows 3 to 22. The edge comes after the fill, which would otherwise
    // cover it.
    void box(int l, int t, int r, int b, COLORREF fill, COLORREF edge = kBlack) const {
        RECT rc{x + l, y + t, x + r, y + b};
        FillRect(dc, &rc, fill);
        line(l, t, r - 1, t, edge);
        line(l, b - 1, r - 1, b - 1, edge);
        line(l, t, l, b - 1, edge);
        line(r - 1, t, r - 1, b - 1, edge);
    }
    void fill(int l, int t, int r, int b, COLORREF c) const {
        RECT rc{x + l, y + t, x + r, y + b};
        FillRect(dc, &rc, c);
    }
    void line(int x1, int y1, int x2, int y2, COLORREF c) const {
        DrawLine(dc, x + x1, y + y1, x + x2, y + y2, c);
    }
    // Lines are 3 pixels apart: t 7 and count 4 give rows 7, 10, 13 and 16.
    void textLines(int l, int t, int r, int count, COLORREF c) const {
        for (int i = 0; i < count; ++i)
            line(l, t + 3 * i, r, t + 3 * i, c);
    }
};

void copy(const Pen& p) {
    p.box(4, 3, 20, 23, kWhite);
    p.textLines(7, 7, 17, 4, kGrey);
    // The front sheet must come second, as it hides the corner of the back sheet and part of its
    // lines.
    p.box(12, 10, 28, 30, kWhite);
    p.textLines(15, 14, 25, 5, kBlue);
}
void paste(const Pen& p) {
    p.box(5, 5, 25, 29, kYellow);
    p.box(10, 2, 20, 8, kGrey);
    p.box(13, 12, 29, 30, kWhite);
    p.textLines(16, 16, 26, 4, kBlue);
}
void saveScreen(const Pen& p) {
    p.box(4, 4, 28, 28, kBlue);
    p.box(9, 4, 23, 13, kWhite);
    p.fill(18, 6, 21, 11, kBlue);
    p.box(8, 17, 24, 28, kGrey);
}
void userPrinter(const Pen& p) {
    p.box(9, 3, 23, 13, kWhite);
    p.box(3, 12, 29, 24, kGrey);
    p.fill(24, 15, 27, 17, kGreen);
    // Drawn after the printer's body so that the sheet overlaps its lower edge.
    p.box(8, 20, 24, 29, kWhite);
    p.textLines(10, 23, 22, 2, kBlack);
}
void connect(const Pen& p) {
    p.box(2, 12, 12, 20, kGrey);
    // The two prongs fill the gap between the halves, columns 12 to 15.
    p.fill(12, 13, 16, 15, kBlack);
    p.fill(12, 17, 16, 19, kBlack);
    p.box(16, 11, 26, 21, kGrey);
    p.line(26, 16, 30, 16, kBlack);
    p.line(0, 16, 2, 16, kBlack);
    p.fill(13, 4, 19, 8, kGreen);
}
void disconnect(const Pen& p) {
    p.box(1, 12, 10, 20, kGrey);
    // Here the prongs stop at column 12 and the right half starts at 19; the red stroke crosses
    // the space between.
    p.fill(10, 13, 13, 15, kBlack);
    p.fill(10, 17, 13, 19, kBlack);
    p.box(19, 11, 29, 21, kGrey);
    p.line(13, 6, 19, 26, kRed);
    p.line(14, 6, 20, 26, kRed);
}
void ftpServer(const Pen& p) {
    p.box(8, 2, 24, 30, kGrey);
    // Each panel is 5 high with 2 rows between: tops at 5, 12 and 19.
    for (int i = 0; i < 3; ++i)
        p.box(10, 5 + 7 * i, 22, 10 + 7 * i, kWhite);
    p.fill(18, 26, 21, 28, kGreen);
}
void ftpProgram(const Pen& p) {
    p.box(3, 8, 29, 27, kYellow);
    p.box(3, 5, 13, 9, kYellow);
    p.line(10, 18, 22, 18, kBlue);
    p.line(18, 14, 22, 18, kBlue);
    p.line(18, 22, 22, 18, kBlue);
}
// Paints nothing, but fills its place in the table so that later pictures keep their slot numbers.
void separator(const Pen&) {}
void phoneDirectory(const Pen& p) {
    p.box(6, 3, 27, 29, kRed);
    p.fill(8, 5, 25, 27, RGB(224, 64, 64));
    p.box(11, 8, 22, 14, kWhite);
    // Four marks at rows 6, 12, 18 and 24, laid over the cover's left edge and so drawn last.
    for (int i = 0; i < 4; ++i)
        p.fill(4, 6 + 6 * i, 8, 8 + 6 * i, kBlack);
}
void font(const Pen& p) {
    // Each slanted stroke is drawn twice, one column apart, to make it two pixels wide.
    p.line(6, 27, 15, 4, kBlack);
    p.line(7, 27, 16, 4, kBlack);
    p.line(16, 4, 25, 27, kBlack);
    p.line(17, 4, 26, 27, kBlack);
    p.line(10, 18, 22, 18, kBlack);
    p.line(3, 27, 10, 27, kBlack);
    p.line(22, 27, 29, 27, kBlack);
}
void windowColors(const Pen& p) {
    p.box(3, 3, 16, 16, kRed);
    p.box(16, 3, 29, 16, kGreen);
    p.box(3, 16, 16, 29, kBlue);
    p.box(16, 16, 29, 29, kYellow);
}
void defineKeys(const Pen& p) {
    p.box(2, 6, 30, 26, kGrey);
    // Keys are 5 wide and 6 high on a 6 by 8 grid; the second row ends at row 21, right above the
    // long key.
    for (int row = 0; row < 2; ++row)
        for (int k = 0; k < 4; ++k)
            p.box(4 + 6 * k, 8 + 8 * row, 9 + 6 * k, 14 + 8 * row, kWhite);
    p.box(4, 22, 28, 25, kWhite);
}
void desktop(const Pen& p) {
    p.box(3, 3, 29, 23, kGrey);
    p.fill(5, 5, 27, 21, kCyan);
    p.fill(13, 23, 19, 26, kGrey);
    p.box(8, 26, 24, 29, kGrey);
}

using Painter = void (*)(const Pen&);
// Indexed by slot position, not by command: changing a slot's command leaves its picture as it is.
// Slots 4, 9 and 15 are empty here, and an entry left out would be a null pointer that
// DrawToolbarPicture calls.
constexpr Painter kPictures[16] = {
    copy,         paste,      saveScreen, userPrinter, separator,      connect,
    disconnect,   ftpServer,  ftpProgram, separator,   phoneDirectory, font,
    windowColors, defineKeys, desktop,    separator,
};

} // namespace

void DrawToolbarPicture(HDC dc, int picture, int x, int y) {
    // The bound must match the table's size; numbers outside it draw nothing.
    if (picture < 0 || picture >= 16) return;
    kPictures[picture](Pen{dc, x, y});
}
