/*
 * Connects a Qt widget to a window of the message system. Painting copies the window's back buffer
 * and draws the caret over it. Keys, mouse input and close requests are posted to the window's
 * queue, while size changes and dropped files are sent at once. The caret's owner, place and hide
 * count are shared state read through GetCaretState; the widget itself keeps the blink phase and
 * the timer, which input and focus restart.
 */
#include "platform/widget.h"

#include "platform/caret.h"
#include "platform/codepage.h"
#include "platform/dc.h"
#include "platform/keys.h"
#include "platform/window.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleHints>
#include <QTimer>
#include <QUrl>
#include <QWheelEvent>

#include <algorithm>

namespace {
// The caret's half period, Windows' default; it blinks while the user or
// the host is busy and then stays on, as the desktop's carets do, so an
// idle window runs no timer at all (nor one whose caret is hidden).
constexpr int kCaretBlinkMs = 530;
// Shared by the surfaces and read at each tick, so a new value also affects a blink already
// running.
int blinkTimeoutMs = 10000;

enum : unsigned {
    MK_LBUTTON = 0x01,
    MK_RBUTTON = 0x02,
    MK_SHIFT = 0x04,
    MK_CONTROL = 0x08,
    MK_MBUTTON = 0x10
};

// The left button with Shift gives 0x05. On a release, Qt's buttons() no longer holds the released
// button, so its flag is missing.
unsigned mouseKeys(QMouseEvent* e) {
    unsigned k = 0;
    if (e->buttons() & Qt::LeftButton) k |= MK_LBUTTON;
    if (e->buttons() & Qt::RightButton) k |= MK_RBUTTON;
    if (e->buttons() & Qt::MiddleButton) k |= MK_MBUTTON;
    if (e->modifiers() & Qt::ShiftModifier) k |= MK_SHIFT;
    if (e->modifiers() & Qt::ControlModifier) k |= MK_CONTROL;
    return k;
}

unsigned keyModifiers(QKeyEvent* e) {
    unsigned m = 0;
    if (e->modifiers() & Qt::ShiftModifier) m |= KEYMOD_SHIFT;
    if (e->modifiers() & Qt::ControlModifier) m |= KEYMOD_CONTROL;
    if (e->modifiers() & Qt::AltModifier) m |= KEYMOD_ALT;
    if (e->modifiers() & Qt::KeypadModifier) m |= KEYMOD_KEYPAD;
    return m;
}

// One hook of each kind for the whole program: setting one replaces the last, and null turns it
// off.
ScreenShownHook screenShown = nullptr;
AltKeysHook altKeys = nullptr;
} // namespace

void SetScreenShownHook(ScreenShownHook hook) {
    screenShown = hook;
}

unsigned GetDoubleClickTime() {
    // Style hints need a QGuiApplication. With another kind of application, or none yet, the
    // answer is 500 ms.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return 500;
    return unsigned(std::max(QGuiApplication::styleHints()->mouseDoubleClickInterval(), 0));
}

void SetAltKeysHook(AltKeysHook hook) {
    altKeys = hook;
}

// Accepting the override makes Qt deliver Alt and the key to us as a key
// press instead of firing a menu's mnemonic.
bool SurfaceWidget::event(QEvent* e) {
    if (e->type() == QEvent::ShortcutOverride && altKeys) {
        auto* k = static_cast<QKeyEvent*>(e);
        Qt::KeyboardModifiers mods = k->modifiers();
        // Alt alone types no text and stays with Qt, as do keys with Control held. The hook is
        // asked last, for keys that passed the other tests.
        if ((mods & Qt::AltModifier) && !(mods & Qt::ControlModifier) && !k->text().isEmpty() &&
            altKeys(hwnd_)) {
            e->accept();
            return true;
        }
    }
    return QWidget::event(e);
}

SurfaceWidget::SurfaceWidget(HWND hwnd, QWidget* parent)
    : QWidget(parent), hwnd_(hwnd), caretBlink_(new QTimer(this)) {
    // paintEvent covers the widget from the back buffer, so Qt need not clear it first. Mouse
    // tracking brings moves in even with no button down.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAcceptDrops(true);
    AttachWidget(hwnd, this);
    // The caret blinks only in the window with the focus: a window without
    // it has no timer and no wake-ups.
    connect(caretBlink_, &QTimer::timeout, this, [this] {
        // The focus or the caret went away since the last tick. The phase is left at on, so the
        // caret is visible when it next appears.
        if (!caretShownWithFocus()) {
            caretOn_ = true;
            caretBlink_->stop();
            return;
        }
        caretOn_ = !caretOn_;
        updateCaret();
        // Stops in the on phase, so the caret stays visible. With ticks of 530 ms and a limit of
        // 10000, it is on at every second tick and stops at about 10600 ms.
        if (caretOn_ && blinkSince_.elapsed() >= blinkTimeoutMs) caretBlink_->stop();
    });
}

// Needs no focus, unlike caretShownWithFocus: a window without it still paints its caret, but does
// not blink it.
void SurfaceWidget::updateCaret() {
    const CaretState& c = GetCaretState();
    if (c.owner == hwnd_ && c.hideCount == 0) update(c.x, c.y, c.width, c.height);
}

bool SurfaceWidget::caretShownWithFocus() const {
    const CaretState& c = GetCaretState();
    return hasFocus() && c.owner == hwnd_ && c.hideCount == 0;
}

// Input or a caret move: the caret shows at once and blinks again.
void SurfaceWidget::wakeCaretBlink() {
    if (!caretShownWithFocus()) return;
    // Restarts the time limit, and the start below restarts the current half period, so steady
    // typing keeps the caret visible.
    blinkSince_.start();
    if (!caretOn_) {
        caretOn_ = true;
        updateCaret();
    }
    caretBlink_->start(kCaretBlinkMs);
}

bool SurfaceWidget::caretBlinking() const {
    return caretBlink_->isActive();
}

// With 0, or a negative value taken as 0, the caret goes off once and stops when it comes back on.
void SetCaretBlinkTimeout(int ms) {
    blinkTimeoutMs = std::max(0, ms);
}

void SurfaceWidget::paintEvent(QPaintEvent* e) {
    QPainter p(this);
    if (const QImage* back = WindowBackBuffer(hwnd_)) p.drawImage(e->rect(), *back, e->rect());
    const CaretState& c = GetCaretState();
    if (c.owner == hwnd_ && c.hideCount == 0 && caretOn_) {
        // XOR with white inverts what is below, so black turns white and white turns black. The
        // caret never enters the back buffer; hiding it takes just a repaint.
        p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        p.fillRect(c.x, c.y, c.width, c.height, Qt::white);
    }
    // The painter is closed before the hook runs, so the hook does not run in the middle of
    // painting.
    p.end();
    if (screenShown) screenShown(hwnd_);
}

void SurfaceWidget::resizeEvent(QResizeEvent*) {
    // The size is stored before WM_SIZE goes out, so a handler that asks for it gets the new one.
    // 640 by 480 arrives as lParam 0x01E00280.
    SetClientSize(hwnd_, width(), height());
    SendMessage(hwnd_, WM_SIZE, 0, MAKELPARAM(unsigned(width()), unsigned(height())));
    InvalidateRect(hwnd_, nullptr);
}

void SurfaceWidget::postKey(QKeyEvent* e, bool release) {
    VirtualKey key;
    unsigned mods = keyModifiers(e);
    if (!TranslateQtKey(e->key(), mods, e->nativeScanCode(), release, e->isAutoRepeat(), &key))
        return;
    // The Alt key itself counts as a system key even when the modifiers do not show Alt.
    bool sys = (mods & KEYMOD_ALT) != 0 || key.vk == VK_MENU;
    UINT msg = release ? (sys ? WM_SYSKEYUP : WM_KEYUP) : (sys ? WM_SYSKEYDOWN : WM_KEYDOWN);
    PostMessage(hwnd_, msg, WPARAM(key.vk), LPARAM(key.keyData));
    if (release) return;
    // What the key types, as WM_CHAR bytes in the Windows code page.
    for (QChar ch : e->text()) {
        std::uint8_t b = UnicodeToByte(ch.unicode(), CodePage::Cp1252, 0);
        // 0 marks a character the code page lacks, which is dropped, unless the character is NUL
        // itself. Each remaining character follows its key-down message in the queue.
        if (!b && ch.unicode() != 0) continue;
        int typed = WindowsCharacter(key, mods, b);
        if (typed >= 0)
            PostMessage(hwnd_, sys ? WM_SYSCHAR : WM_CHAR, WPARAM(typed), LPARAM(key.keyData));
    }
}

void SurfaceWidget::keyPressEvent(QKeyEvent* e) {
    wakeCaretBlink();
    postKey(e, false);
}
void SurfaceWidget::keyReleaseEvent(QKeyEvent* e) {
    postKey(e, true);
}

// Positions left of or above the widget, as in a drag, are negative and go out as 16-bit values:
// -3 becomes 0xFFFD.
void SurfaceWidget::postMouse(UINT msg, QMouseEvent* e) {
    QPoint pos = e->position().toPoint();
    PostMessage(hwnd_, msg, WPARAM(mouseKeys(e)), MAKELPARAM(unsigned(pos.x()), unsigned(pos.y())));
}

void SurfaceWidget::mousePressEvent(QMouseEvent* e) {
    wakeCaretBlink();
    if (e->button() == Qt::LeftButton) postMouse(WM_LBUTTONDOWN, e);
    if (e->button() == Qt::RightButton) postMouse(WM_RBUTTONDOWN, e);
    if (e->button() == Qt::MiddleButton) postMouse(WM_MBUTTONDOWN, e);
}

void SurfaceWidget::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) postMouse(WM_LBUTTONUP, e);
    if (e->button() == Qt::RightButton) postMouse(WM_RBUTTONUP, e);
    if (e->button() == Qt::MiddleButton) postMouse(WM_MBUTTONUP, e);
}

void SurfaceWidget::mouseMoveEvent(QMouseEvent* e) {
    postMouse(WM_MOUSEMOVE, e);
}

// Qt reports the second press here instead of in mousePressEvent, so a left double click posts
// down, up, double click, up.
void SurfaceWidget::mouseDoubleClickEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) postMouse(WM_LBUTTONDBLCLK, e);
}

// WM_MOUSEWHEEL as Windows sends it: keys in the low word, the signed delta
// (120 a notch) in the high word, the pointer's position in lParam.
void SurfaceWidget::wheelEvent(QWheelEvent* e) {
    // A purely horizontal scroll has no y part and posts nothing. The clamp keeps a large delta
    // from changing sign when cut to 16 bits.
    int delta = e->angleDelta().y();
    if (delta == 0) return;
    unsigned keys = 0;
    if (e->modifiers() & Qt::ShiftModifier) keys |= MK_SHIFT;
    if (e->modifiers() & Qt::ControlModifier) keys |= MK_CONTROL;
    QPoint pos = e->position().toPoint();
    PostMessage(hwnd_, WM_MOUSEWHEEL, MAKEWPARAM(keys, unsigned(std::clamp(delta, -32768, 32767))),
                MAKELPARAM(unsigned(pos.x()), unsigned(pos.y())));
    e->accept();
}

void SurfaceWidget::focusInEvent(QFocusEvent*) {
    caretOn_ = true;
    wakeCaretBlink();
    SetFocus(hwnd_);
}
void SurfaceWidget::focusOutEvent(QFocusEvent*) {
    caretBlink_->stop();
    caretOn_ = true;
    // Cleared only while this window still has the focus, so one that has taken it meanwhile keeps
    // it.
    if (GetFocus() == hwnd_) SetFocus(nullptr);
}

void SurfaceWidget::closeEvent(QCloseEvent* e) {
    // The window procedure decides; it destroys the window when it agrees.
    e->ignore();
    PostMessage(hwnd_, WM_CLOSE, 0, 0);
}

void SurfaceWidget::dragEnterEvent(QDragEnterEvent* e) {
    if (e->mimeData()->hasUrls()) e->acceptProposedAction();
}

void SurfaceWidget::dropEvent(QDropEvent* e) {
    DroppedFiles files;
    for (const QUrl& u : e->mimeData()->urls())
        if (u.isLocalFile()) files.push_back(u.toLocalFile().toStdString());
    // files lives on this stack and lParam is its address. It must be sent, not posted, and the
    // receiver must copy what it wants to keep.
    if (!files.empty()) SendMessage(hwnd_, WM_DROPFILES, 0, LPARAM(&files));
}
