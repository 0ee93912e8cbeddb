// The Qt widget that shows a window: it only translates. Paint copies the
// back buffer (and draws the caret); input, size, focus, close and drops
// become messages to the window procedure.
#pragma once
#include "platform/types.h"

#include <QElapsedTimer>
#include <QWidget>

#include <string>
#include <vector>

class QTimer;

// Sent with WM_DROPFILES: lParam points at this list for the call's length.
using DroppedFiles = std::vector<std::string>;

// Called after each paint of a window's widget, once the frame is drawn (a
// measuring aid; at most one hook).
using ScreenShownHook = void (*)(HWND);
void SetScreenShownHook(ScreenShownHook hook);

// Windows' double-click time: the longest pause in ms between the clicks
// of a double (and triple) click, as the desktop sets it.
unsigned GetDoubleClickTime();
// Whether a window takes Alt and a character key itself (a Meta prefix)
// instead of leaving it to the menus' shortcuts; at most one hook.
using AltKeysHook = bool (*)(HWND);
void SetAltKeysHook(AltKeysHook hook);

// How long after the last key, click or caret move the caret of the
// focused window keeps blinking (ms); then it stays on until the next.
void SetCaretBlinkTimeout(int ms);

class SurfaceWidget : public QWidget {
    Q_OBJECT
  public:
    SurfaceWidget(HWND hwnd, QWidget* parent = nullptr);
    HWND hwnd() const { return hwnd_; }
    // Shows the caret at once and starts its blinking again (with the focus).
    void wakeCaretBlink();
    bool caretBlinking() const;

  protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dropEvent(QDropEvent* e) override;
    bool focusNextPrevChild(bool) override { return false; } // Tab goes to the host

  private:
    void postKey(QKeyEvent* e, bool release);
    void postMouse(UINT msg, QMouseEvent* e);
    void updateCaret();
    bool caretShownWithFocus() const;
    HWND hwnd_;
    QTimer* caretBlink_;
    QElapsedTimer blinkSince_;
    bool caretOn_ = true;
};
