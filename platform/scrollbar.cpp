/*
 * Holds the scroll numbers of each window in one map and links them to a Qt scroll bar. The
 * setters bring a value into range, store it and call the window's listener when something
 * changed. In the other direction, the widget turns clicks and drags into scroll messages, and the
 * window replies by setting a position. refresh copies the stored numbers to the widget, so the
 * map, not Qt, has the last word on where the thumb stands.
 */
#include "platform/scrollbar.h"

#include "platform/scrollbar_widget.h"

#include "platform/window.h"
#include "platform/window_internal.h"

#include <algorithm>
#include <map>

namespace {

// Once set, pos stays within minPos..maxPos and page is never negative. page does not limit pos.
struct BarState {
    int minPos = 0;
    int maxPos = 100; // the Windows default range of a new bar
    int pos = 0;
    int page = 0;
    bool shown = false;
};

struct WindowBars {
    BarState bars[2];
    ScrollBarListener listener;
};

std::map<HWND, WindowBars>& allBars() {
    static std::map<HWND, WindowBars> b;
    static bool hooked = false;
    if (!hooked) {
        // Set before the hook is added, so it is registered once. The hook drops a window's entry,
        // so a later window with the same handle value starts from the defaults.
        hooked = true;
        AddWindowGoneHook([](HWND h) { allBars().erase(h); });
    }
    return b;
}

// Creates the entry on first use, even for a getter. SB_HORZ and SB_VERT index bars directly, so
// other values must be refused here. Do not use the pointer after changed(): a listener may
// destroy the window and its entry.
BarState* barOf(HWND hwnd, int bar) {
    if (!IsWindow(hwnd) || (bar != SB_HORZ && bar != SB_VERT)) return nullptr;
    return &allBars()[hwnd].bars[bar];
}

void changed(HWND hwnd, int bar) {
    auto it = allBars().find(hwnd);
    if (it == allBars().end()) return;
    // A copy: the listener may replace itself.
    if (ScrollBarListener l = it->second.listener) l(bar);
}

} // namespace

// With range 0..100 and position 80, setting 150 stores 100 and returns 80. Setting 150 again
// returns 100 and calls no listener. A return of 0 can also mean there is no such bar.
int SetScrollPos(HWND hwnd, int bar, int pos, bool) {
    BarState* b = barOf(hwnd, bar);
    if (!b) return 0;
    int old = b->pos;
    b->pos = std::clamp(pos, b->minPos, b->maxPos);
    if (b->pos != old) changed(hwnd, bar);
    return old;
}

int GetScrollPos(HWND hwnd, int bar) {
    BarState* b = barOf(hwnd, bar);
    return b ? b->pos : 0;
}

void SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, bool) {
    BarState* b = barOf(hwnd, bar);
    if (!b) return;
    // The old state is kept so that a range change that also moves the position is reported once.
    // Going from 0..100 at 80 to 0..50 leaves the position at 50.
    BarState was = *b;
    b->minPos = minPos;
    b->maxPos = std::max(minPos, maxPos);
    b->pos = std::clamp(b->pos, b->minPos, b->maxPos);
    if (b->minPos != was.minPos || b->maxPos != was.maxPos || b->pos != was.pos) changed(hwnd, bar);
}

void GetScrollRange(HWND hwnd, int bar, int* minPos, int* maxPos) {
    BarState* b = barOf(hwnd, bar);
    if (minPos) *minPos = b ? b->minPos : 0;
    if (maxPos) *maxPos = b ? b->maxPos : 0;
}

void SetScrollPage(HWND hwnd, int bar, int page) {
    BarState* b = barOf(hwnd, bar);
    if (!b || b->page == std::max(0, page)) return;
    b->page = std::max(0, page);
    changed(hwnd, bar);
}

int GetScrollPage(HWND hwnd, int bar) {
    BarState* b = barOf(hwnd, bar);
    return b ? b->page : 0;
}

void ShowScrollBar(HWND hwnd, int bar, bool show) {
    BarState* b = barOf(hwnd, bar);
    if (!b || b->shown == show) return;
    b->shown = show;
    changed(hwnd, bar);
}

bool IsScrollBarShown(HWND hwnd, int bar) {
    BarState* b = barOf(hwnd, bar);
    return b && b->shown;
}

// Replaces the earlier listener; an empty one ends the calls. The new listener first runs at the
// next change.
void SetScrollBarListener(HWND hwnd, ScrollBarListener listener) {
    if (IsWindow(hwnd)) allBars()[hwnd].listener = std::move(listener);
}

ScrollBarWidget::ScrollBarWidget(HWND hwnd, int bar, QWidget* parent)
    : QScrollBar(bar == SB_VERT ? Qt::Vertical : Qt::Horizontal, parent), hwnd_(hwnd), bar_(bar) {
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QAbstractSlider::actionTriggered, this, [this](int a) { onAction(a); });
    connect(this, &QAbstractSlider::sliderMoved, this,
            [this](int pos) { send(SB_THUMBTRACK, pos); });
    // The drag has ended by now, so refresh may move the thumb to the position the window settled
    // on.
    connect(this, &QAbstractSlider::sliderReleased, this, [this] {
        send(SB_THUMBPOSITION, sliderPosition());
        send(SB_ENDSCROLL, 0);
        refresh();
    });
    refresh();
}

void ScrollBarWidget::refresh() {
    if (!IsWindow(hwnd_)) return;
    refreshing_ = true;
    int lo = 0, hi = 0;
    GetScrollRange(hwnd_, bar_, &lo, &hi);
    int page = GetScrollPage(hwnd_, bar_);
    // The range goes before the value because Qt clamps a value to the current range. A page of 0
    // becomes a page step of 1.
    setRange(lo, hi);
    setPageStep(std::max(1, page));
    setSingleStep(1);
    // The user's drag shows where the thumb is; the window follows it.
    if (!isSliderDown()) setValue(GetScrollPos(hwnd_, bar_));
    refreshing_ = false;
}

void ScrollBarWidget::onAction(int action) {
    if (refreshing_) return;
    int code = -1;
    // One table serves both directions, since the left and right codes have the same values as up
    // and down.
    switch (action) {
    case SliderSingleStepSub:
        code = SB_LINEUP;
        break;
    case SliderSingleStepAdd:
        code = SB_LINEDOWN;
        break;
    case SliderPageStepSub:
        code = SB_PAGEUP;
        break;
    case SliderPageStepAdd:
        code = SB_PAGEDOWN;
        break;
    case SliderToMinimum:
        code = SB_TOP;
        break;
    case SliderToMaximum:
        code = SB_BOTTOM;
        break;
    default:
        return; // drags arrive as sliderMoved
    }
    send(code, 0);
    send(SB_ENDSCROLL, 0);
    // Qt has already stepped the thumb; the window's answer decides.
    setSliderPosition(GetScrollPos(hwnd_, bar_));
}

void ScrollBarWidget::send(int code, int pos) {
    if (!IsWindow(hwnd_)) return;
    UINT msg = bar_ == SB_VERT ? WM_VSCROLL : WM_HSCROLL;
    // SendMessage, because onAction reads the window's position right after. SB_THUMBTRACK at 40
    // gives wParam 0x00280005; a negative position goes out as 0.
    SendMessage(hwnd_, msg, MAKEWPARAM(unsigned(code), unsigned(std::max(0, pos))), 0);
}
