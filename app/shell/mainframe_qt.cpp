// The frame of the main window (Qt): menu bar on top, the terminal surface
// below. It only translates: menu choices become WM_COMMAND messages, a
// close click becomes WM_CLOSE, and moving or sizing the main window moves
// or sizes this frame. The main window's scroll bars sit beside the surface.
#include "app/shell/frame.h"

#include "app/session/session.h"
#include "app/shell/menu.h"
#include "platform/dc.h"
#include "platform/scrollbar_widget.h"
#include "platform/widget.h"
#include "platform/window.h"
#include "video/context.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMoveEvent>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <map>

namespace {

QString menuText(const std::string& text) {
    return QString::fromLatin1(text.c_str());
}

class MainFrame : public QWidget {
  public:
    explicit MainFrame(HWND hwnd) : hwnd_(hwnd), bar_(new QMenuBar(this)) {
        setWindowTitle(QString::fromLatin1(GetWindowText(hwnd).c_str()));
        surface_ = new SurfaceWidget(hwnd, this);
        surface_->installEventFilter(this);
        vbar_ = new ScrollBarWidget(hwnd, SB_VERT, this);
        hbar_ = new ScrollBarWidget(hwnd, SB_HORZ, this);
        resize(640, 480);
        layoutChildren();
        // Any part of the program may retitle the window; the frame shows
        // what it holds.
        QPointer<MainFrame> self(this);
        SetWindowTitleListener(hwnd, [self](const std::string& title) {
            if (self) self->setWindowTitle(QString::fromLatin1(title.c_str()));
        });
        // Moving or sizing the main window moves or sizes this frame; the
        // surface always stays below the menu bar.
        SetWindowPlacementHandler(hwnd, [self](const RECT& outer, bool move) {
            if (self) self->place(outer, move);
        });
        SetScrollBarListener(hwnd, [self](int bar) {
            if (self) self->scrollBarChanged(bar);
        });
    }
    ~MainFrame() override {
        if (!IsWindow(hwnd_)) return;
        SetWindowPlacementHandler(hwnd_, nullptr);
        SetScrollBarListener(hwnd_, nullptr);
    }
    SurfaceWidget* surface() const { return surface_; }
    int menuHeight() const { return bar_->sizeHint().height(); }
    // The bar as it will be shown: built now when the menu came just now.
    int settledMenuHeight() {
        if (bar_->actions().isEmpty() && GetMenu(hwnd_)) rebuildBar();
        int h = menuHeight();
        return h > 0 ? h : GetFrameMetric(FrameMetric::MenuHeight);
    }

    // The menu bar follows the window's menu; popups fill when they open.
    void menusChanged() {
        if (rebuildQueued_) return;
        rebuildQueued_ = true;
        QTimer::singleShot(0, this, [this] {
            rebuildQueued_ = false;
            rebuildBar();
        });
    }

    // The outer rectangle counts the frame the way the window's size is
    // reckoned (border and caption metrics); the window system's own
    // decoration may differ, so only the inside is sized from it.
    void place(const RECT& outer, bool move) {
        int bw = GetFrameMetric(FrameMetric::BorderWidth);
        int bh = GetFrameMetric(FrameMetric::BorderHeight);
        int cap = GetFrameMetric(FrameMetric::CaptionHeight);
        QSize inside(std::max(100, outer.right - outer.left - 2 * bw),
                     std::max(100, outer.bottom - outer.top - cap - 2 * bh));
        // A maximised or full-screen frame keeps the size the window system
        // gave it; the terminal follows that size instead.
        if (isMaximized() || isFullScreen()) {
            noteRect();
            return;
        }
        placing_ = true;
        if (move && QPoint(outer.left, outer.top) != frameGeometry().topLeft())
            QWidget::move(outer.left, outer.top);
        if (inside != size()) resize(inside);
        placing_ = false;
        layoutChildren();
        noteRect();
    }

    void scrollBarChanged(int bar) {
        ScrollBarWidget* w = bar == SB_VERT ? vbar_ : hbar_;
        w->refresh();
        if (w->isVisibleTo(this) != IsScrollBarShown(hwnd_, bar)) layoutChildren();
    }

  protected:
    void resizeEvent(QResizeEvent*) override {
        layoutChildren();
        if (!placing_) noteRect();
    }
    void moveEvent(QMoveEvent*) override {
        if (!placing_) noteRect();
    }
    void closeEvent(QCloseEvent* e) override {
        // The window procedure decides whether the window closes.
        e->ignore();
        PostMessage(hwnd_, WM_CLOSE, 0, 0);
    }
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (watched != surface_) return false;
        // ShowWindow on the main window minimises or maximises the surface;
        // the frame is what the window system shows.
        if (e->type() == QEvent::WindowStateChange) followSurfaceState();
        return false;
    }

  private:
    void followSurfaceState() {
        Qt::WindowStates state = surface_->windowState();
        if (state == Qt::WindowNoState) return;
        surface_->setWindowState(Qt::WindowNoState);
        if (state & Qt::WindowMinimized)
            showMinimized();
        else if (state & Qt::WindowMaximized)
            showMaximized();
    }
    // Where the window system has the frame, as the main window's rectangle.
    void noteRect() {
        int bw = GetFrameMetric(FrameMetric::BorderWidth);
        int bh = GetFrameMetric(FrameMetric::BorderHeight);
        int cap = GetFrameMetric(FrameMetric::CaptionHeight);
        QPoint at = frameGeometry().topLeft();
        NoteWindowRect(hwnd_, RECT{at.x(), at.y(), at.x() + width() + 2 * bw,
                                   at.y() + height() + cap + 2 * bh});
    }
    // Menu bar on top; the surface below it, the vertical bar at its right
    // down to the horizontal bar, which spans the surface's width.
    void layoutChildren() {
        int top = menuHeight();
        int across = GetFrameMetric(FrameMetric::ScrollBarWidth);
        int vw = IsScrollBarShown(hwnd_, SB_VERT) ? across : 0;
        int hh = IsScrollBarShown(hwnd_, SB_HORZ) ? across : 0;
        int w = std::max(0, width() - vw), h = std::max(0, height() - top - hh);
        bar_->setGeometry(0, 0, width(), top);
        surface_->setGeometry(0, top, w, h);
        vbar_->setGeometry(w, top, vw, h);
        vbar_->setVisible(vw > 0);
        hbar_->setGeometry(0, top + h, w, hh);
        hbar_->setVisible(hh > 0);
    }
    void rebuildBar() {
        bar_->clear();
        HMENU menu = GetMenu(hwnd_);
        int n = GetMenuItemCount(menu);
        for (int i = 0; i < n; ++i) {
            HMENU popup = GetSubMenu(menu, i);
            if (!popup) continue;
            QMenu* q = bar_->addMenu(menuText(GetMenuString(menu, unsigned(i), MF_BYPOSITION)));
            attachPopup(q, popup);
        }
        layoutChildren();
    }
    void attachPopup(QMenu* q, HMENU popup) {
        QObject::connect(q, &QMenu::aboutToShow, q, [this, q, popup] {
            if (!IsMenu(popup)) return;
            SendMessage(hwnd_, WM_INITMENUPOPUP, WPARAM(popup), 0);
            fillPopup(q, popup);
        });
    }
    void fillPopup(QMenu* q, HMENU popup) {
        q->clear();
        int n = GetMenuItemCount(popup);
        for (int i = 0; i < n; ++i) {
            int state = GetMenuState(popup, unsigned(i), MF_BYPOSITION);
            std::string text = GetMenuString(popup, unsigned(i), MF_BYPOSITION);
            if (state & MF_SEPARATOR) {
                q->addSeparator();
            } else if (HMENU sub = GetSubMenu(popup, i)) {
                QMenu* child = q->addMenu(menuText(text));
                child->setEnabled(!(state & (MF_GRAYED | MF_DISABLED)));
                attachPopup(child, sub);
            } else {
                QAction* a = q->addAction(menuText(text));
                int id = GetMenuItemID(popup, i);
                a->setEnabled(!(state & (MF_GRAYED | MF_DISABLED)));
                a->setCheckable((state & MF_CHECKED) != 0);
                a->setChecked((state & MF_CHECKED) != 0);
                HWND h = hwnd_;
                QObject::connect(a, &QAction::triggered, a,
                                 [h, id] { PostMessage(h, WM_COMMAND, WPARAM(id), 0); });
            }
        }
    }

    HWND hwnd_;
    QMenuBar* bar_;
    SurfaceWidget* surface_ = nullptr;
    ScrollBarWidget* vbar_ = nullptr;
    ScrollBarWidget* hbar_ = nullptr;
    bool placing_ = false;
    bool rebuildQueued_ = false;
};

std::map<HWND, QPointer<MainFrame>>& frames() {
    static std::map<HWND, QPointer<MainFrame>> f;
    return f;
}

MainFrame* frameOf(HWND hwnd) {
    auto it = frames().find(hwnd);
    return it == frames().end() ? nullptr : it->second.data();
}

void onMenusChanged() {
    for (auto& f : frames())
        if (f.second) f.second->menusChanged();
}

// Alt sends ESC: while connected, Alt and a character are the host's.
bool altKeysForHost(HWND hwnd) {
    auto* ctx = static_cast<TerminalContext*>(GetWindowData(hwnd));
    return ctx && ctx->connected && ctx->session && ctx->session->altSendsEscape;
}

} // namespace

void CreateMainFrame(HWND hwnd) {
    static bool hooked = false;
    if (!hooked) {
        SetMenuChangedHook(onMenusChanged);
        SetAltKeysHook(altKeysForHost);
        hooked = true;
    }
    frames()[hwnd] = new MainFrame(hwnd);
}

void DestroyMainFrame(HWND hwnd) {
    if (MainFrame* f = frameOf(hwnd)) {
        SetWindowTitleListener(hwnd, nullptr);
        f->hide();
        f->deleteLater();
    }
    frames().erase(hwnd);
}

void ShowMainFrame(HWND hwnd, int showMode) {
    MainFrame* f = frameOf(hwnd);
    if (!f) return;
    ShowWindow(hwnd, showMode == SW_HIDE ? SW_HIDE : SW_SHOW);
    switch (showMode) {
    case SW_HIDE:
        f->hide();
        break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
        f->showMinimized();
        break;
    case SW_SHOWMAXIMIZED:
        f->showMaximized();
        break;
    default:
        f->showNormal();
        break;
    }
    f->surface()->setFocus();
}

void RaiseMainFrame(HWND hwnd) {
    if (MainFrame* f = frameOf(hwnd)) {
        if (f->isMinimized()) f->showNormal();
        f->raise();
        f->activateWindow();
    }
}

int MainFrameMenuHeight(HWND hwnd) {
    MainFrame* f = frameOf(hwnd);
    return f ? f->settledMenuHeight() : GetFrameMetric(FrameMetric::MenuHeight);
}

void FrameBeep() {
    QApplication::beep();
}

int ScreenDpiY() {
    QScreen* s = qobject_cast<QGuiApplication*>(QCoreApplication::instance())
                     ? QGuiApplication::primaryScreen()
                     : nullptr;
    return s ? int(s->logicalDotsPerInchY()) : 96;
}
