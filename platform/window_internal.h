// The window record behind a handle. Only platform/ sees it.
#pragma once
#include "platform/types.h"

#include <QImage>
#include <QPointer>
#include <QRegion>
#include <QWidget>

#include <functional>
#include <map>
#include <string>
#include <vector>

class QTimer;

struct TimerSlot {
    QTimer* timer = nullptr;
    bool queued = false; // a WM_TIMER of this timer waits in the queue
};

struct WindowRec {
    std::string className;
    WNDPROC proc = nullptr;
    std::string title;
    HWND parent = nullptr;
    std::vector<HWND> children;
    void* data = nullptr;
    int clientWidth = 0;
    int clientHeight = 0;
    RECT windowRect;
    bool visible = false;
    bool destroying = false;
    bool dead = false;
    int handlerDepth = 0;      // calls of the procedure now on the stack
    bool closePending = false; // destroyed while busy: destruction waits
    QRegion updateArea;        // exactly what was invalidated
    bool paintQueued = false;
    long long nextPaintMs = 0; // a paced paint waits until then
    std::map<UINT, TimerSlot> timers;
    QPointer<QWidget> widget;
    QImage backBuffer; // what the window's device contexts paint into
    RECT dirty;        // part of the back buffer not yet copied to the widget
    std::function<void(const std::string&)> titleListener;
    std::function<void(const RECT&, bool)> placementHandler;
};

// Other platform parts that keep per-window state hear of changes here.
using WindowHook = void (*)(HWND);
void AddWindowGoneHook(WindowHook hook);
void AddWindowRetitledHook(WindowHook hook);
void PlatformWindowGone(HWND hwnd);
void PlatformWindowRetitled(HWND hwnd);
void PlatformResizeBackBuffer(HWND hwnd);
// Ends every modal box and dialog now running (msgbox.cpp): their loops are
// nested waits, and a window closing under them ends them.
void PlatformEndModalLoops();
