/*
 * Keeps the program's one caret and gathers the cells it leaves and enters into one rectangle.
 * Changes go through repaintCaret, which adds the caret's present cell and starts a single-shot
 * timer unless it is already running. When the timer fires, or a paint of the same window comes
 * first, the rectangle goes to the widget and the frame clock restarts.
 */
#include "platform/caret.h"

#include "platform/widget.h"
#include "platform/window.h"
#include "platform/window_internal.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

namespace {
CaretState caret;
bool hookAdded = false;

// The caret moves with every run of host output: its old and new cells
// are gathered and shown at most once a frame, not one widget update (and
// one screen flush) per move.
constexpr int kCaretFrameMs = 16;
HWND shownOwner = nullptr;
QRect shownDirty;

QElapsedTimer& sinceShown() {
    static QElapsedTimer t;
    return t;
}

void showCaretChanges() {
    if (QWidget* w = WindowWidget(shownOwner)) {
        w->update(shownDirty);
        if (auto* surface = qobject_cast<SurfaceWidget*>(w)) surface->wakeCaretBlink();
    }
    shownOwner = nullptr;
    shownDirty = QRect();
    sinceShown().start();
}

QTimer* caretFrame() {
    static QTimer* t = nullptr;
    if (!t) {
        t = new QTimer;
        t->setSingleShot(true);
        t->setTimerType(Qt::PreciseTimer);
        QObject::connect(t, &QTimer::timeout, [] { showCaretChanges(); });
    }
    return t;
}

void repaintCaret() {
    if (!WindowWidget(caret.owner)) return;
    // The rectangle belongs to one window, so another window's gathered cells are shown before
    // this caret's cell is added.
    if (shownOwner && shownOwner != caret.owner) showCaretChanges();
    shownOwner = caret.owner;
    shownDirty |= QRect(caret.x, caret.y, caret.width + 1, caret.height + 1);
    QTimer* t = caretFrame();
    if (t->isActive()) return;
    // If 5 ms have passed since the last show, the timer waits 11; after 16 or more, or before the
    // first show, it waits 0.
    qint64 since = sinceShown().isValid() ? sinceShown().elapsed() : kCaretFrameMs;
    t->start(since >= kCaretFrameMs ? 0 : int(kCaretFrameMs - since));
}

void forgetWindow(HWND hwnd) {
    if (caret.owner == hwnd) caret = CaretState{};
    if (shownOwner == hwnd) {
        shownOwner = nullptr;
        shownDirty = QRect();
    }
}
} // namespace

bool CreateCaret(HWND hwnd, int width, int height) {
    if (!IsWindow(hwnd)) return false;
    if (!hookAdded) {
        AddWindowGoneHook(forgetWindow);
        hookAdded = true;
    }
    // The old caret's cell must be gathered before its position is overwritten.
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
    // Once for the cell being left, once below for the cell entered.
    repaintCaret();
    caret.x = x;
    caret.y = y;
    repaintCaret();
}

bool ShowCaret(HWND hwnd) {
    if (!caret.owner || (hwnd && hwnd != caret.owner)) return false;
    // Hides nest: a new caret hidden once more has count 2 and needs two shows. Extra shows stop
    // at 0, so they cannot cancel a later hide.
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

const CaretState& GetCaretState() {
    return caret;
}

void ShowCaretWithPaint(HWND hwnd) {
    if (shownOwner != hwnd) return;
    caretFrame()->stop();
    showCaretChanges();
}
