/*
 * Places the bar's panes from left to right and gives back their rectangles. ComputeStatusLayout
 * only returns a layout; StatusPaneRect reads the one stored in the record, so the caller has to
 * store it first.
 */
#include "statbar/layout.h"

#include <algorithm>
#include <cstring>

namespace {

int textPaneWidth(const StatusBarRecord& rec, int index) {
    size_t n = strnlen(rec.paneText[index], STATBAR_TEXT_MAX);
    // An empty clock keeps the room of "00:00" so the panes do not jump.
    if (index == 2 && n == 0) n = 5;
    return int(n) * rec.charWidth;
}

} // namespace

StatusLayout ComputeStatusLayout(const StatusBarRecord& rec, int width) {
    StatusLayout l{};
    l.width = width;
    int x = kFirstSlotX;
    // Returns the current x and then steps past the pane and its separator, so the calls must
    // follow the order on screen. A 24-pixel slot at 4 puts the next pane at 32.
    auto place = [&x](int w) {
        int at = x;
        x += w + kSeparatorWidth;
        return at;
    };
    for (int slot = 0; slot < 4; ++slot)
        l.slotX[slot] = place(rec.slotWidth[slot]);
    for (int i = 0; i < 3; ++i) {
        l.paneW[i] = textPaneWidth(rec, i);
        l.paneX[i] = place(l.paneW[i]);
    }
    l.slotX[4] = place(rec.slotWidth[4]);
    l.paneX[3] = x;
    // The message pane gets what is left: width 640 and x 300 give 303. A narrow bar gives 0.
    l.paneW[3] = std::max(0, width - kMessageRightGap - x);
    return l;
}

bool SameStatusLayout(const StatusLayout& a, const StatusLayout& b) {
    // Comparing bytes works because the layout holds nothing but ints, without padding.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

RECT StatusPaneRect(const StatusBarRecord& rec, int pane) {
    RECT r{};
    const StatusLayout& l = rec.layout;
    int slot = StatusSlotOfPane(pane);
    if (slot >= 0) {
        r.left = l.slotX[slot];
        r.right = r.left + rec.slotWidth[slot];
    } else if (pane >= 3 && pane <= 6) {
        r.left = l.paneX[pane - 3];
        r.right = r.left + l.paneW[pane - 3];
    } else {
        return r;
    }
    r.top = rec.inputBoxHeight;
    r.bottom = rec.totalHeight;
    return r;
}
