/*
 * Draws a strip of push buttons across its parent and tells the parent which one was clicked.
 * CreateBar stores a BarRecord under the window handle in one shared map; BarProc looks it up,
 * changes it and asks for a repaint. Painting and hit testing take their rectangles from
 * BarButtonRect, so what is drawn is what can be clicked. The record lives until WM_DESTROY.
 */
#include "libs/zelbar/zelbar.h"

#include "platform/dc.h"
#include "platform/widget.h"
#include "platform/window.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace {

constexpr const char* kClassName = "ZelBarClass";
constexpr int kGap = 2;
constexpr int kMaxButtonWidth = 96;

struct BarRecord {
    HWND parent;
    int id;
    int top;
    int count;
    int pressed;
    SmartButton buttons[kBarMaxButtons];
};

std::map<HWND, BarRecord>& bars() {
    static std::map<HWND, BarRecord> all;
    return all;
}

BarRecord* recordOf(HWND bar) {
    auto it = bars().find(bar);
    return it == bars().end() ? nullptr : &it->second;
}

void setButtons(BarRecord* r, const SmartButton* buttons, int count) {
    r->count = std::clamp(count, 0, int(kBarMaxButtons));
    for (int i = 0; i < r->count; ++i) {
        r->buttons[i] = buttons[i];
        // Ends a label that fills its 14 bytes, because paintButton measures it with strlen.
        r->buttons[i].label[sizeof r->buttons[i].label - 1] = 0;
    }
}

int buttonWidth(HWND bar, const BarRecord* r) {
    if (r->count == 0) return 0;
    int width = GetClientRect(bar).right;
    // Shares the width out evenly, within 8 to 96 pixels. In 640 pixels, 16 buttons get 638 / 16 -
    // 2 = 37 each; 4 would get 157 and are held to 96.
    return std::clamp((width - kGap) / r->count - kGap, 8, kMaxButtonWidth);
}

void layout(HWND bar, BarRecord* r) {
    int width = r->parent ? GetClientRect(r->parent).right : GetClientRect(bar).right;
    MoveWindowTo(bar, 0, r->top, width, kBarHeight);
    SetClientSize(bar, width, kBarHeight);
    InvalidateRect(bar, nullptr);
}

void paintButton(HDC dc, const RECT& b, const SmartButton& button, bool down) {
    FillRect(dc, &b, RGB(192, 192, 192));
    COLORREF light = down ? RGB(64, 64, 64) : RGB(255, 255, 255);
    COLORREF dark = down ? RGB(255, 255, 255) : RGB(64, 64, 64);
    DrawLine(dc, b.left, b.top, b.right - 1, b.top, light);
    DrawLine(dc, b.left, b.top, b.left, b.bottom - 1, light);
    DrawLine(dc, b.left, b.bottom - 1, b.right - 1, b.bottom - 1, dark);
    DrawLine(dc, b.right - 1, b.top, b.right - 1, b.bottom - 1, dark);
    int n = int(std::strlen(button.label));
    TextMetrics tm;
    GetTextMetrics(dc, &tm);
    int textWidth = n * std::max(1, tm.tmAveCharWidth);
    // A label too wide for the button starts 2 pixels in and is cut at the right by the clip
    // rectangle.
    int x = b.left + std::max(2, (b.right - b.left - textWidth) / 2);
    int y = b.top + std::max(0, (b.bottom - b.top - tm.tmHeight) / 2);
    SetClipRect(dc, &b);
    TextOut(dc, x, y, button.label, n);
    SetClipRect(dc, nullptr);
}

void paint(HWND bar, BarRecord* r) {
    HDC dc = BeginPaint(bar, nullptr);
    RECT all = GetClientRect(bar);
    FillRect(dc, &all, RGB(192, 192, 192));
    LogFont lf;
    lf.lfHeight = -12;
    std::strcpy(lf.lfFaceName, "DejaVu Sans");
    HFONT font = CreateFontFrom(lf);
    HFONT old = SelectFont(dc, font);
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkMode(dc, TRANSPARENT);
    for (int i = 0; i < r->count; ++i)
        paintButton(dc, BarButtonRect(bar, i), r->buttons[i], i == r->pressed);
    // The font must be out of the DC before it is deleted.
    SelectFont(dc, old);
    DeleteFont(font);
    EndPaint(bar, dc);
}

int hit(HWND bar, LPARAM lParam) {
    // The coordinates are signed 16-bit halves: 0xffff is -1, just left of the bar, and not 65535.
    int x = int(std::int16_t(LOWORD(std::uintptr_t(lParam))));
    int y = int(std::int16_t(HIWORD(std::uintptr_t(lParam))));
    for (int i = 0; i < BarButtonCount(bar); ++i) {
        RECT b = BarButtonRect(bar, i);
        if (x >= b.left && x < b.right && y >= b.top && y < b.bottom) return i;
    }
    return -1;
}

LRESULT BarProc(HWND bar, UINT msg, WPARAM wParam, LPARAM lParam) {
    BarRecord* r = recordOf(bar);
    // Covers a message that arrives before CreateBar has stored the record or after WM_DESTROY has
    // erased it.
    if (!r) return 0;
    switch (msg) {
    case WM_SIZE:
        layout(bar, r);
        return 0;
    case BAR_SETTOP:
        r->top = int(wParam);
        layout(bar, r);
        return 0;
    case BAR_SETBUTTONS:
        setButtons(r, reinterpret_cast<const SmartButton*>(lParam), int(wParam));
        InvalidateRect(bar, nullptr);
        return 0;
    case WM_PAINT:
        paint(bar, r);
        return 0;
    case WM_LBUTTONDOWN:
        r->pressed = hit(bar, lParam);
        InvalidateRect(bar, nullptr);
        return 0;
    case WM_LBUTTONUP: {
        int i = hit(bar, lParam);
        bool report = i >= 0 && (i == r->pressed || r->pressed < 0);
        // Cleared before the report, and r is not used after it, because the parent's handler may
        // change or destroy the bar.
        r->pressed = -1;
        InvalidateRect(bar, nullptr);
        // Command id 258 goes out as 0x30102: the id in the low word, the report bits above it.
        if (report && r->parent)
            SendMessage(r->parent, BAR_CLICKED, WPARAM(r->id),
                        LPARAM(r->buttons[i].commandId & 0xffff) | kBarReportBits);
        return 0;
    }
    case WM_DESTROY:
        bars().erase(bar);
        return 0;
    }
    return 0;
}

} // namespace

HWND CreateBar(void*, HWND parent, unsigned, int id, int top, void*, int,
               const SmartButton* buttons, int count) {
    // Runs once per process; a failed registration is remembered too, and later calls return null
    // at once.
    static bool registered = RegisterWindowClass(kClassName, BarProc);
    if (!registered) return nullptr;
    HWND bar = CreateWindowOf(kClassName, "", parent, nullptr);
    if (!bar) return nullptr;
    BarRecord& r = bars()[bar];
    r = BarRecord{parent, id, top, 0, -1, {}};
    setButtons(&r, buttons, count);
    if (QWidget* host = parent ? WindowWidget(parent) : nullptr) {
        auto* w = new SurfaceWidget(bar, host);
        w->setFocusPolicy(Qt::NoFocus);
        w->raise();
        w->show();
    }
    layout(bar, &r);
    ShowWindow(bar, SW_SHOW);
    return bar;
}

int BarButtonCount(HWND bar) {
    BarRecord* r = recordOf(bar);
    return r ? r->count : 0;
}

// The pointer leads into the bar's own record: it is dead after WM_DESTROY, and BAR_SETBUTTONS
// overwrites what it points to.
const SmartButton* BarButton(HWND bar, int i) {
    BarRecord* r = recordOf(bar);
    return r && i >= 0 && i < r->count ? &r->buttons[i] : nullptr;
}

RECT BarButtonRect(HWND bar, int i) {
    BarRecord* r = recordOf(bar);
    if (!r || i < 0 || i >= r->count) return RECT{};
    // With 96-pixel buttons, index 1 spans x from 100 to 196 and y from 2 to 22, right and bottom
    // excluded.
    int w = buttonWidth(bar, r);
    int left = kGap + i * (w + kGap);
    return RECT{left, 2, left + w, kBarHeight - 2};
}
