/*
 * Runs window classes, messages, timers, focus and painting on top of the Qt event loop. Posts and
 * sends from other threads go into one locked queue, and a single Qt event wakes the window thread
 * to drain it: waiting sends first, then posted messages, then paints. Each procedure call goes
 * through callProc, which counts the calls running in a window. That count lets DestroyWindow wait
 * until the handlers on the stack have returned, while the pumps are told to end. Window handles
 * are plain pointers, so they are looked up among the live windows before use.
 */
#include "platform/window.h"

#include "platform/caret.h"
#include "platform/window_internal.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <strings.h>
#include <vector>

namespace {

struct CaseLess {
    bool operator()(const std::string& a, const std::string& b) const {
        return strcasecmp(a.c_str(), b.c_str()) < 0;
    }
};

// A message sent from another thread: the sender waits on done.
struct CrossSend {
    HWND hwnd;
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
    LRESULT result = 0;
    bool done = false;
};

struct Posted {
    HWND hwnd;
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};

// The message queue of the window thread. Posts and cross-thread sends may
// come from any thread; everything else happens on the window thread.
struct Queue {
    std::mutex lock;
    std::condition_variable sendDone;
    std::deque<Posted> posted;
    std::deque<CrossSend*> sent;
    // True while a wake-up event is on its way, so many posts cost one Qt event.
    bool wakePending = false;
};

Queue& queue() {
    static Queue q;
    return q;
}

std::map<std::string, WNDPROC, CaseLess>& classes() {
    static std::map<std::string, WNDPROC, CaseLess> c;
    return c;
}

// Membership here is what makes a handle valid; a handle kept too long is compared, not
// dereferenced.
std::set<HWND>& liveWindows() {
    static std::set<HWND> w;
    return w;
}

std::vector<HWND>& paintList() {
    static std::vector<HWND> p;
    return p;
}

std::vector<QEventLoop*>& activeLoops() {
    static std::vector<QEventLoop*> l;
    return l;
}

// The innermost pump's mode is on top. The first element stays, so back() works outside any pump
// too.
std::vector<PumpMode>& modeStack() {
    static std::vector<PumpMode> m{PumpMode::All};
    return m;
}

// Stays set until RunMessageLoop returns, and until then each pump declines to run, so nested
// loops unwind.
bool quitPending = false;
int quitCode = 0;
HWND focusWindow = nullptr;
QThread* windowThread = nullptr;

void drainQueue();

// Receives the wake-up events posted into the Qt loop and drains our queue.
class Dispatcher : public QObject {
  public:
    bool event(QEvent* e) override {
        if (e->type() != QEvent::User) return QObject::event(e);
        {
            std::lock_guard<std::mutex> g(queue().lock);
            // Cleared before the drain: a message posted while it runs then brings its own wake-up
            // instead of lying unnoticed.
            queue().wakePending = false;
        }
        drainQueue();
        return true;
    }
};

// The first call fixes which thread is the window thread. RegisterWindowClass makes it, so the
// first class must be registered there.
Dispatcher* dispatcher() {
    static Dispatcher* d = nullptr;
    if (!d) {
        d = new Dispatcher;
        windowThread = QThread::currentThread();
    }
    return d;
}

void wake() {
    Queue& q = queue();
    {
        std::lock_guard<std::mutex> g(q.lock);
        if (q.wakePending) return;
        q.wakePending = true;
    }
    QCoreApplication::postEvent(dispatcher(), new QEvent(QEvent::User));
}

bool onWindowThread() {
    return !windowThread || QThread::currentThread() == windowThread;
}

void finishPendingDestroy(HWND hwnd);

// A DestroyWindow from inside the procedure sees the depth and only marks the window, so the
// record is still there for the decrement. The last step may delete it, so callers must check
// IsWindow before they use hwnd again.
LRESULT callProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
    if (!IsWindow(hwnd)) return 0;
    ++hwnd->handlerDepth;
    LRESULT r = hwnd->proc(hwnd, msg, w, l);
    --hwnd->handlerDepth;
    finishPendingDestroy(hwnd);
    return r;
}

void runCrossSends() {
    Queue& q = queue();
    for (;;) {
        CrossSend* s = nullptr;
        {
            // The lock is held only to take the entry; the procedure runs without it, as it may
            // post messages itself.
            std::lock_guard<std::mutex> g(q.lock);
            if (q.sent.empty()) return;
            s = q.sent.front();
            q.sent.pop_front();
        }
        LRESULT r = callProc(s->hwnd, s->msg, s->wParam, s->lParam);
        {
            std::lock_guard<std::mutex> g(q.lock);
            s->result = r;
            // Set under the lock and as the last access to *s: the record lies on the sender's
            // stack and is gone once the sender sees done.
            s->done = true;
        }
        // All senders wait on the same condition, so all are woken and each checks its own record.
        q.sendDone.notify_all();
    }
}

bool takePosted(PumpMode mode, Posted* out) {
    Queue& q = queue();
    std::lock_guard<std::mutex> g(q.lock);
    for (auto it = q.posted.begin(); it != q.posted.end(); ++it) {
        // Messages passed over stay in the queue in their order for a later pump in mode All.
        if (mode == PumpMode::KeyboardOnly && !IsKeyboardMessage(it->msg)) continue;
        *out = *it;
        q.posted.erase(it);
        return true;
    }
    return false;
}

void dispatchPosted(const Posted& m) {
    if (m.msg == WM_TIMER && IsWindow(m.hwnd)) {
        auto t = m.hwnd->timers.find(UINT(m.wParam));
        if (t == m.hwnd->timers.end()) return; // killed after it was queued
        // Cleared before the procedure runs, so a tick during a long handler can queue the next
        // message.
        t->second.queued = false;
    }
    callProc(m.hwnd, m.msg, m.wParam, m.lParam);
}

// A window on the screen is painted at most once a frame: the back buffer
// reaches the eye only then, so a burst of output that invalidates it many
// times between frames costs one repaint. Headless windows, which no eye
// sees, paint once at the end of each pump pass.
constexpr long long kFrameMs = 16;

QElapsedTimer& paintClock() {
    static QElapsedTimer c;
    if (!c.isValid()) c.start();
    return c;
}

// Wakes the queue when the next paced paint is due.
QTimer* frameTimer() {
    static QTimer* t = nullptr;
    if (!t) {
        t = new QTimer(dispatcher());
        t->setSingleShot(true);
        t->setTimerType(Qt::PreciseTimer);
        QObject::connect(t, &QTimer::timeout, [] { wake(); });
    }
    return t;
}

// The next paint of a window waits a frame from the start of this one and
// at least as long as this one took, measured from its end: a paint that
// costs more than half a frame cannot starve the reading of host output.
void paintPaced(HWND h) {
    long long start = paintClock().elapsed();
    callProc(h, WM_PAINT, 0, 0);
    if (!IsWindow(h)) return;
    ShowCaretWithPaint(h);
    long long end = paintClock().elapsed();
    // A paint from 100 to 104 allows the next at max(116, 108) = 116; one from 100 to 130 at
    // max(116, 160) = 160.
    h->nextPaintMs = std::max(start + kFrameMs, end + (end - start));
}

// Paint last, as the original system does, so a burst of output that
// invalidates many rows is painted once. Returns whether paints are left
// for a later frame.
bool runPaints() {
    std::vector<HWND> todo;
    // Swapped out, so windows invalidated by a paint handler go to a fresh list and wait for the
    // next pass instead of prolonging this one.
    todo.swap(paintList());
    long long now = paintClock().elapsed(), due = -1;
    for (HWND h : todo) {
        // UpdateWindow may have painted a window that is still listed, and a new invalidation can
        // list it twice; the cleared flag makes the extra entry harmless.
        if (!IsWindow(h) || !h->paintQueued) continue;
        if (h->widget && now < h->nextPaintMs) {
            long long wait = h->nextPaintMs - now;
            // Keeps the shortest wait of the windows put off, so one timer serves them all.
            due = due < 0 ? wait : std::min(due, wait);
            paintList().push_back(h);
            continue;
        }
        // Cleared before the paint, so that an InvalidateRect from the handler puts the window on
        // the list again.
        h->paintQueued = false;
        if (!h->updateArea.isEmpty()) paintPaced(h);
        now = paintClock().elapsed();
    }
    if (due < 0) return false;
    QTimer* t = frameTimer();
    // A running timer is left alone, since the pass it wakes works out the remaining wait anew.
    if (!t->isActive()) t->start(int(std::max(1LL, due)));
    return true;
}

void drainQueue() {
    // Read once at the start. A handler that pumps pushes its own mode and drains in a nested call
    // without changing this one.
    PumpMode mode = modeStack().back();
    runCrossSends();
    // Only what is queued now: handlers that post again are served next round.
    size_t budget;
    {
        std::lock_guard<std::mutex> g(queue().lock);
        budget = queue().posted.size();
    }
    Posted m;
    // With three messages queued and the first posting another, three are served here and the
    // fourth leads to a new wake-up, which gives Qt events a turn in between.
    while (budget-- > 0 && !quitPending && takePosted(mode, &m)) {
        dispatchPosted(m);
        // Another thread is blocked until its send is served, so it need not wait for the whole
        // batch.
        runCrossSends();
    }
    bool deferred = false;
    if (mode == PumpMode::All && !quitPending) deferred = runPaints();
    bool more;
    {
        std::lock_guard<std::mutex> g(queue().lock);
        more = !queue().sent.empty() ||
               std::any_of(queue().posted.begin(), queue().posted.end(), [&](const Posted& p) {
                   // Only what this mode may take counts; otherwise a keyboard-only pump would
                   // keep waking itself for messages it has to leave.
                   return mode == PumpMode::All || IsKeyboardMessage(p.msg);
               });
    }
    // Paints left for a later frame wake the queue by the frame timer.
    if (mode == PumpMode::All && !paintList().empty() && !deferred) more = true;
    if (more && !quitPending) wake();
}

void stopActiveLoops() {
    for (QEventLoop* l : activeLoops())
        l->quit();
}

// Windows marked by a DestroyWindow that had to wait.
int closingWindows = 0;

// A handler running in a child holds back the parent as well, because destroying the parent takes
// the children with it.
bool subtreeBusy(HWND hwnd) {
    if (hwnd->handlerDepth > 0) return true;
    return std::any_of(hwnd->children.begin(), hwnd->children.end(), subtreeBusy);
}

void destroyNow(HWND hwnd);

// After a procedure call returns: the outermost marked window above it whose
// calls have all returned is destroyed now.
void finishPendingDestroy(HWND hwnd) {
    if (closingWindows == 0) return;
    std::vector<HWND> chain;
    // Checks each handle before reading its parent, as the window just called may be gone already.
    for (HWND h = hwnd; h && liveWindows().count(h); h = h->parent)
        chain.push_back(h);
    // Goes from the outermost window inwards, since destroying one takes its marked descendants
    // along. The search ends after one, as the remaining handles in the chain may then be invalid.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (!(*it)->closePending || subtreeBusy(*it)) continue;
        destroyNow(*it);
        return;
    }
}

// A handle is an address that a later window may get again, and it would then receive the old
// window's messages.
void dropQueuedFor(HWND hwnd) {
    std::lock_guard<std::mutex> g(queue().lock);
    auto& p = queue().posted;
    p.erase(std::remove_if(p.begin(), p.end(), [&](const Posted& m) { return m.hwnd == hwnd; }),
            p.end());
}

} // namespace

bool RegisterWindowClass(const char* className, WNDPROC proc) {
    if (!className || !proc) return false;
    dispatcher();
    // Names differing only in case are the same class. A second registration returns false and
    // keeps the first procedure.
    return classes().emplace(className, proc).second;
}

HWND CreateWindowOf(const char* className, const char* title, HWND parent, void* createParam) {
    auto it = classes().find(className ? className : "");
    if (it == classes().end()) return nullptr;
    HWND h = new WindowRec;
    h->className = it->first;
    h->proc = it->second;
    h->title = title ? title : "";
    h->parent = IsWindow(parent) ? parent : nullptr;
    liveWindows().insert(h);
    if (h->parent) h->parent->children.push_back(h);
    // The window is live and linked to its parent by now, so the procedure can use its handle
    // fully. A return of -1 refuses the creation.
    if (callProc(h, WM_CREATE, 0, LPARAM(createParam)) == -1) {
        DestroyWindow(h);
        return nullptr;
    }
    // A close taken while creating may have ended it already.
    return IsWindow(h) ? h : nullptr;
}

void DestroyWindow(HWND hwnd) {
    if (!IsWindow(hwnd) || hwnd->destroying || hwnd->closePending) return;
    // Some handler of this window or a child is still on the stack. The window is marked and the
    // loops are ended, so that the stack unwinds and callProc can finish the job.
    if (subtreeBusy(hwnd)) {
        hwnd->closePending = true;
        ++closingWindows;
        stopActiveLoops();
        PlatformEndModalLoops();
        return;
    }
    destroyNow(hwnd);
}

namespace {
// Children go first, then WM_DESTROY arrives while the record and its parent link still exist. The
// record leaves the live set only at the end; the destroying flag keeps a nested DestroyWindow
// from starting over.
void destroyNow(HWND hwnd) {
    if (hwnd->closePending) {
        hwnd->closePending = false;
        --closingWindows;
    }
    hwnd->destroying = true;
    // A copy, because each child removes itself from the parent's list as it goes.
    std::vector<HWND> kids = hwnd->children;
    for (HWND k : kids)
        if (IsWindow(k) && !k->destroying) destroyNow(k);
    callProc(hwnd, WM_DESTROY, 0, 0);
    for (auto& t : hwnd->timers)
        delete t.second.timer;
    hwnd->timers.clear();
    // After WM_DESTROY, so messages that its handler posted to the window are dropped too.
    dropQueuedFor(hwnd);
    if (hwnd->parent && IsWindow(hwnd->parent)) {
        auto& c = hwnd->parent->children;
        c.erase(std::remove(c.begin(), c.end(), hwnd), c.end());
    }
    if (focusWindow == hwnd) focusWindow = nullptr;
    // The hooks run while the handle is still valid and can look the window up by it.
    PlatformWindowGone(hwnd);
    // The widget may be in the middle of one of its own events, so Qt deletes it later.
    if (hwnd->widget) hwnd->widget->deleteLater();
    liveWindows().erase(hwnd);
    delete hwnd;
}
} // namespace

bool IsWindow(HWND hwnd) {
    // The set is asked first; dead is read only when the record is known to exist.
    return hwnd && liveWindows().count(hwnd) > 0 && !hwnd->dead;
}

bool WindowClosing(HWND hwnd) {
    return IsWindow(hwnd) && hwnd->closePending;
}

HWND GetParent(HWND hwnd) {
    return IsWindow(hwnd) ? hwnd->parent : nullptr;
}
const char* GetClassName(HWND hwnd) {
    return IsWindow(hwnd) ? hwnd->className.c_str() : "";
}

void SetWindowText(HWND hwnd, const char* text) {
    if (!IsWindow(hwnd)) return;
    hwnd->title = text ? text : "";
    // The title is passed on only to a top-level widget, not to one embedded in another.
    if (hwnd->widget && hwnd->widget->isWindow())
        hwnd->widget->setWindowTitle(QString::fromLocal8Bit(hwnd->title.c_str()));
    PlatformWindowRetitled(hwnd);
    // A copy: the listener may remove itself.
    if (auto listener = hwnd->titleListener) listener(hwnd->title);
}

void SetWindowTitleListener(HWND hwnd, std::function<void(const std::string&)> listener) {
    if (IsWindow(hwnd)) hwnd->titleListener = std::move(listener);
}

std::string GetWindowText(HWND hwnd) {
    return IsWindow(hwnd) ? hwnd->title : std::string();
}

void SetWindowData(HWND hwnd, void* data) {
    if (IsWindow(hwnd)) hwnd->data = data;
}
void* GetWindowData(HWND hwnd) {
    return IsWindow(hwnd) ? hwnd->data : nullptr;
}

void SetClientSize(HWND hwnd, int width, int height) {
    if (!IsWindow(hwnd)) return;
    hwnd->clientWidth = std::max(0, width);
    hwnd->clientHeight = std::max(0, height);
    PlatformResizeBackBuffer(hwnd);
}

RECT GetClientRect(HWND hwnd) {
    RECT r;
    if (IsWindow(hwnd)) {
        r.right = hwnd->clientWidth;
        r.bottom = hwnd->clientHeight;
    }
    return r;
}

void MoveWindowTo(HWND hwnd, int x, int y, int width, int height) {
    if (!IsWindow(hwnd)) return;
    hwnd->windowRect = RECT{x, y, x + width, y + height};
    // A copy: the handler may re-enter through the frame's resize.
    if (auto place = hwnd->placementHandler)
        place(hwnd->windowRect, true);
    else if (hwnd->widget)
        hwnd->widget->setGeometry(x, y, width, height);
}

void SetWindowSize(HWND hwnd, int width, int height) {
    if (!IsWindow(hwnd)) return;
    RECT& r = hwnd->windowRect;
    if (!hwnd->placementHandler) {
        MoveWindowTo(hwnd, r.left, r.top, width, height);
        return;
    }
    r.right = r.left + width;
    r.bottom = r.top + height;
    auto place = hwnd->placementHandler;
    // false tells the handler that only the size was asked for, where MoveWindowTo passes true
    // with a full placement.
    place(r, false);
}

void SetWindowPlacementHandler(HWND hwnd, PlacementHandler handler) {
    if (IsWindow(hwnd)) hwnd->placementHandler = std::move(handler);
}

void NoteWindowRect(HWND hwnd, const RECT& outer) {
    if (IsWindow(hwnd)) hwnd->windowRect = outer;
}

RECT GetWindowRect(HWND hwnd) {
    return IsWindow(hwnd) ? hwnd->windowRect : RECT{};
}

void ShowWindow(HWND hwnd, int showMode) {
    if (!IsWindow(hwnd)) return;
    // Kept for windows without a widget too; a minimised window still counts as visible.
    hwnd->visible = showMode != SW_HIDE;
    if (!hwnd->widget) return;
    switch (showMode) {
    case SW_HIDE:
        hwnd->widget->hide();
        break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
        hwnd->widget->showMinimized();
        break;
    case SW_SHOWMAXIMIZED:
        hwnd->widget->showMaximized();
        break;
    default:
        hwnd->widget->show();
        break;
    }
}

bool IsWindowVisible(HWND hwnd) {
    return IsWindow(hwnd) && hwnd->visible;
}

void SetFocus(HWND hwnd) {
    if (hwnd == focusWindow) return;
    HWND old = focusWindow;
    // Set before the messages go out, so GetFocus inside either handler gives the new window.
    focusWindow = IsWindow(hwnd) ? hwnd : nullptr;
    if (IsWindow(old)) SendMessage(old, WM_KILLFOCUS, WPARAM(focusWindow), 0);
    // Read again, as the WM_KILLFOCUS handler may have moved the focus or destroyed the new
    // window.
    if (focusWindow) {
        if (focusWindow->widget) focusWindow->widget->setFocus();
        SendMessage(focusWindow, WM_SETFOCUS, WPARAM(old), 0);
    }
}

HWND GetFocus() {
    return focusWindow;
}

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (onWindowThread()) return callProc(hwnd, msg, wParam, lParam);
    // Lives on this thread's stack, which is why the call must not return before done is set.
    CrossSend s{hwnd, msg, wParam, lParam};
    Queue& q = queue();
    {
        std::lock_guard<std::mutex> g(q.lock);
        q.sent.push_back(&s);
    }
    wake();
    std::unique_lock<std::mutex> g(q.lock);
    q.sendDone.wait(g, [&] { return s.done; });
    return s.result;
}

bool PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Not queued but turned into a flag, so a quit overtakes the messages already posted.
    if (msg == WM_QUIT) {
        PostQuitMessage(int(wParam));
        return true;
    }
    {
        std::lock_guard<std::mutex> g(queue().lock);
        // The handle is not checked here; a message whose window is gone by the time it is served
        // is dropped by callProc.
        queue().posted.push_back(Posted{hwnd, msg, wParam, lParam});
    }
    wake();
    return true;
}

void PostQuitMessage(int exitCode) {
    quitPending = true;
    quitCode = exitCode;
    stopActiveLoops();
    wake();
}

bool SetTimer(HWND hwnd, UINT id, UINT ms) {
    if (!IsWindow(hwnd)) return false;
    // An id already in use keeps its timer, and the start below gives it the new interval.
    auto& slot = hwnd->timers[id];
    if (!slot.timer) {
        slot.timer = new QTimer(dispatcher());
        QObject::connect(slot.timer, &QTimer::timeout, [hwnd, id] {
            if (!IsWindow(hwnd)) return;
            auto t = hwnd->timers.find(id);
            // At most one WM_TIMER per timer waits in the queue, so a slow handler does not find a
            // pile of missed ticks.
            if (t == hwnd->timers.end() || t->second.queued) return;
            t->second.queued = true;
            PostMessage(hwnd, WM_TIMER, id, 0);
        });
    }
    // An interval of 0 becomes 1 ms.
    slot.timer->start(int(std::max(1u, ms)));
    return true;
}

bool KillTimer(HWND hwnd, UINT id) {
    if (!IsWindow(hwnd)) return false;
    auto t = hwnd->timers.find(id);
    if (t == hwnd->timers.end()) return false;
    delete t->second.timer;
    hwnd->timers.erase(t);
    std::lock_guard<std::mutex> g(queue().lock);
    auto& p = queue().posted;
    // A tick may already be queued; after KillTimer returns, no WM_TIMER of that time is left.
    p.erase(std::remove_if(p.begin(), p.end(),
                           [&](const Posted& m) {
                               return m.hwnd == hwnd && m.msg == WM_TIMER && m.wParam == id;
                           }),
            p.end());
    return true;
}

bool PumpMessages(PumpMode mode) {
    if (quitPending) return false;
    modeStack().push_back(mode);
    if (mode == PumpMode::All)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    else
        QCoreApplication::processEvents(QEventLoop::ExcludeSocketNotifiers);
    // The wake-up event may have been used up already, for example by an earlier pump in another
    // mode, so the queue is drained here in any case.
    drainQueue();
    modeStack().pop_back();
    return !PumpInterrupted();
}

bool PumpFor(int ms) {
    if (quitPending) return false;
    // A window waits for its handlers to return, so this makes one pass and sends the caller back
    // instead of waiting out the time.
    if (closingWindows > 0) {
        PumpMessages();
        return false;
    }
    QEventLoop loop;
    QTimer::singleShot(std::max(0, ms), &loop, &QEventLoop::quit);
    // Listed so that a quit or a waiting DestroyWindow can end the loop before its time is up.
    activeLoops().push_back(&loop);
    modeStack().push_back(PumpMode::All);
    wake();
    loop.exec();
    modeStack().pop_back();
    activeLoops().pop_back();
    return !PumpInterrupted();
}

int RunMessageLoop() {
    // A DestroyWindow that has to wait also ends the loop, so a new one is run until there is a
    // real quit.
    while (!quitPending) {
        QEventLoop loop;
        activeLoops().push_back(&loop);
        wake();
        loop.exec();
        activeLoops().pop_back();
    }
    // Reset so that later pumps and loops work again.
    quitPending = false;
    return quitCode;
}

bool QuitPending() {
    return quitPending;
}
bool PumpInterrupted() {
    return quitPending || closingWindows > 0;
}

void InvalidateRect(HWND hwnd, const RECT* rect) {
    if (!IsWindow(hwnd)) return;
    RECT r = rect ? *rect : GetClientRect(hwnd);
    if (r.right <= r.left || r.bottom <= r.top) return;
    hwnd->updateArea += QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
    if (!hwnd->paintQueued) {
        hwnd->paintQueued = true;
        // Listed once however many areas follow; they add up in updateArea until the paint.
        paintList().push_back(hwnd);
        wake();
    }
}

bool GetUpdateRect(HWND hwnd, RECT* out) {
    if (!IsWindow(hwnd) || hwnd->updateArea.isEmpty()) return false;
    if (out) {
        // QRect::right() is the last column inside, so the edge is computed: left 10 and width 5
        // give 15, not 14.
        QRect b = hwnd->updateArea.boundingRect();
        *out = RECT{b.left(), b.top(), b.left() + b.width(), b.top() + b.height()};
    }
    return true;
}

void ValidateRect(HWND hwnd) {
    if (!IsWindow(hwnd)) return;
    // paintQueued may stay set; runPaints then finds the area empty and sends no WM_PAINT.
    hwnd->updateArea = QRegion();
}

void UpdateWindow(HWND hwnd) {
    if (!IsWindow(hwnd) || hwnd->updateArea.isEmpty()) return;
    // Paints now without waiting for the frame. The window may still be in the paint list, and the
    // cleared flag makes runPaints pass over it.
    hwnd->paintQueued = false;
    paintPaced(hwnd);
}

void PaintDueWindows() {
    // Keeps to the same conditions as drainQueue, so a keyboard-only pump does not paint through
    // this way either.
    if (!quitPending && closingWindows == 0 && modeStack().back() == PumpMode::All) runPaints();
}

QWidget* WindowWidget(HWND hwnd) {
    return IsWindow(hwnd) ? hwnd->widget.data() : nullptr;
}

void AttachWidget(HWND hwnd, QWidget* widget) {
    if (IsWindow(hwnd)) hwnd->widget = widget;
}

namespace {
std::vector<WindowHook>& goneHooks() {
    static std::vector<WindowHook> h;
    return h;
}
std::vector<WindowHook>& retitledHooks() {
    static std::vector<WindowHook> h;
    return h;
}
} // namespace

void AddWindowGoneHook(WindowHook hook) {
    goneHooks().push_back(hook);
}
void AddWindowRetitledHook(WindowHook hook) {
    retitledHooks().push_back(hook);
}
void PlatformWindowGone(HWND hwnd) {
    for (WindowHook h : goneHooks())
        h(hwnd);
}
void PlatformWindowRetitled(HWND hwnd) {
    for (WindowHook h : retitledHooks())
        h(hwnd);
}
