#include "platform/caret.h"

#include "platform/window.h"
#include "platform/window_internal.h"

#include <QWidget>

namespace {
CaretState caret;
bool hookAdded = false;

void repaintCaret() {
    if (QWidget* w = WindowWidget(caret.owner))
        w->update(caret.x, caret.y, caret.width + 1, caret.height + 1);
}

void forgetWindow(HWND hwnd) {
    if (caret.owner == hwnd) caret = CaretState{};
}
} // namespace

bool CreateCaret(HWND hwnd, int width, int height) {
    if (!IsWindow(hwnd)) return false;
    if (!hookAdded) {
        AddWindowGoneHook(forgetWindow);
        hookAdded = true;
    }
    repaintCaret();
    caret = CaretState{hwnd, 0, 0, width > 0 ? width : 1, height > 0 ? height : 1, 1};
    return true;
}

void DestroyCaret() {
    repaintCaret();
    caret = CaretState{};
}

void SetCaretPos(int x, int y) {
    if (!caret.owner) return;
    repaintCaret();
    caret.x = x;
    caret.y = y;
    repaintCaret();
}

bool ShowCaret(HWND hwnd) {
    if (!caret.owner || (hwnd && hwnd != caret.owner)) return false;
    if (caret.hideCount > 0) --caret.hideCount;
    repaintCaret();
    return true;
}

bool HideCaret(HWND hwnd) {
    if (!caret.owner || (hwnd && hwnd != caret.owner)) return false;
    ++caret.hideCount;
    repaintCaret();
    return true;
}

const CaretState& GetCaretState() { return caret; }
