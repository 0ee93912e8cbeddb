/*
 * Draws the status bar into a device context, whole or pane by pane. A full paint computes the
 * layout and stores it in the record, draws the background, frames and grooves, and then sends
 * each pane through PaintStatusPane. Painting a single pane relies on that stored layout and does
 * not refresh it. Each pane clears its own background, so it can be redrawn alone after a change.
 */
#include "statbar/paint.h"

#include "statbar/layout.h"

#include <algorithm>
#include <cstring>

namespace {

// The light picture's size, used to place the lights when pane 9 has no
// picture.
constexpr int kLightPanelWidth = 42;
constexpr int kLightPanelHeight = 16;

int barTop(const StatusBarRecord* rec) {
    return rec->inputBoxHeight;
}
int barBottom(const StatusBarRecord* rec) {
    return rec->totalHeight;
}

// A light topLeft with a dark bottomRight looks raised; swapped, the same frame looks sunken. The
// far edges of a RECT are exclusive, hence the - 1.
void drawFrame(HDC dc, const RECT& r, COLORREF topLeft, COLORREF bottomRight) {
    if (r.right - r.left < 2 || r.bottom - r.top < 2) return;
    DrawLine(dc, r.left, r.top, r.right - 1, r.top, topLeft);
    DrawLine(dc, r.left, r.top, r.left, r.bottom - 1, topLeft);
    DrawLine(dc, r.left, r.bottom - 1, r.right - 1, r.bottom - 1, bottomRight);
    DrawLine(dc, r.right - 1, r.top, r.right - 1, r.bottom - 1, bottomRight);
}

// x is the right edge of a pane. The dark and light lines take the middle two of the four
// separator pixels that follow it.
void drawGroove(const StatusBarRecord* rec, HDC dc, int x) {
    int top = barTop(rec) + 2, bottom = barBottom(rec) - 3;
    DrawLine(dc, x + 1, top, x + 1, bottom, kStatusShadow);
    DrawLine(dc, x + 2, top, x + 2, bottom, kStatusHighlight);
}

void drawInputBoxArea(const StatusBarRecord* rec, HDC dc, int width) {
    RECT area{0, 0, width, rec->inputBoxHeight};
    FillRect(dc, &area, kStatusFace);
    drawFrame(dc, area, kStatusHighlight, kStatusShadow);
    // One pixel larger than inside on every side, so the brush below does not paint over this
    // frame.
    RECT well{5, rec->inputTop - 1, width - 5, rec->inputTop + rec->inputHeight + 1};
    drawFrame(dc, well, kStatusShadow, kStatusHighlight);
    RECT inside{6, rec->inputTop, width - 6, rec->inputTop + rec->inputHeight};
    FillRectBrush(dc, &inside, rec->boxBrush);
}

// Where a picture of w x h goes in a slot: centred in it and in the bar.
POINT pictureOrigin(const StatusBarRecord* rec, int slot, int w, int h) {
    int barHeight = barBottom(rec) - barTop(rec);
    // A 42-pixel picture in a 46-pixel slot starts 2 pixels in. A picture larger than the slot
    // gets a negative offset and is cut by the caller's clip.
    return POINT{rec->layout.slotX[slot] + (rec->slotWidth[slot] - w) / 2,
                 barTop(rec) + (barHeight - h) / 2};
}

void drawLights(const StatusBarRecord* rec, HDC dc, POINT origin) {
    for (int i = 0; i < kLightCount; ++i) {
        // Bit i stands for light i, counted from the left: bits 5 (binary 101) light the squares
        // at origin.x + 5 and origin.x + 23.
        if (!(rec->indicatorBits & (1u << i))) continue;
        int x = origin.x + kLightFirstX + kLightStep * i, y = origin.y + kLightY;
        RECT r{x, y, x + kLightSize, y + kLightSize};
        FillRect(dc, &r, kStatusLight);
    }
}

void drawPictureSlot(const StatusBarRecord* rec, HDC dc, int pane, int slot) {
    RECT r = StatusPaneRect(*rec, pane);
    r.top += 1;
    r.bottom -= 1; // keep the bar's bevel
    FillRect(dc, &r, kStatusFace);
    const StatusPicture* pic = rec->pictures[slot];
    int w = pic ? pic->header.biWidth : kLightPanelWidth;
    // A DIB stored top-down has a negative height, which would upset the centring.
    int h = pic ? std::abs(pic->header.biHeight) : kLightPanelHeight;
    POINT at = pictureOrigin(rec, slot, w, h);
    // Holds for the picture and the lights, and must be lifted again below, or whatever is drawn
    // next would be cut to this slot.
    SetClipRect(dc, &r);
    if (pic) DrawDib(dc, at.x, at.y, pic->header, nullptr, 0, pic->bits, sizeof pic->bits);
    // Drawn after the picture and from the same origin, so the lights lie on top of it and move
    // with it.
    if (slot == 4 && rec->indicatorBits) drawLights(rec, dc, at);
    SetClipRect(dc, nullptr);
}

void drawTextPane(const StatusBarRecord* rec, HDC dc, int pane) {
    const char* text = pane == STATBAR_PANE_MESSAGE ? rec->messageText : rec->paneText[pane - 3];
    int limit = pane == STATBAR_PANE_MESSAGE ? STATBAR_MESSAGE_MAX : STATBAR_TEXT_MAX;
    RECT r = StatusPaneRect(*rec, pane);
    r.top = barTop(rec) + 4 * rec->border;
    r.bottom = barBottom(rec) - 2 * rec->border;
    // Tested after the insets, as a low bar or a message pane of width 0 leaves no room for text.
    if (r.right <= r.left || r.bottom <= r.top) return;
    int x = r.left + (pane == STATBAR_PANE_MESSAGE ? 4 : 0);
    SelectFont(dc, rec->font);
    SetTextColor(dc, kStatusText);
    SetBkColor(dc, kStatusFace);
    // ETO_OPAQUE fills the whole rectangle, so a shorter text leaves nothing of a longer one
    // behind.
    ExtTextOut(dc, x, r.top, ETO_CLIPPED | ETO_OPAQUE, &r, text, int(strnlen(text, limit)),
               nullptr);
}

} // namespace

void PaintStatusPane(const StatusBarRecord* rec, HDC dc, int pane) {
    if (!rec || !dc) return;
    int slot = StatusSlotOfPane(pane);
    if (slot >= 0)
        drawPictureSlot(rec, dc, pane, slot);
    else if (pane >= 3 && pane <= 6)
        drawTextPane(rec, dc, pane);
}

void PaintStatusBar(StatusBarRecord* rec, HDC dc, int width) {
    if (!rec || !dc) return;
    // Has to come first: the grooves and panes below take their positions from the record.
    rec->layout = ComputeStatusLayout(*rec, width);
    if (rec->inputBoxHeight > 0) drawInputBoxArea(rec, dc, width);
    RECT bar{0, barTop(rec), width, barBottom(rec)};
    FillRect(dc, &bar, kStatusFace);
    drawFrame(dc, bar, kStatusHighlight, kStatusShadow);
    const StatusLayout& l = rec->layout;
    // One groove follows each picture slot and each of the first three text panes; the message
    // pane has none.
    for (int slot = 0; slot < 5; ++slot)
        drawGroove(rec, dc, l.slotX[slot] + rec->slotWidth[slot]);
    for (int i = 0; i < 3; ++i)
        drawGroove(rec, dc, l.paneX[i] + l.paneW[i]);
    for (int pane = 1; pane <= 9; ++pane)
        PaintStatusPane(rec, dc, pane);
}
