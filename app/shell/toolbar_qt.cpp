// The toolbar's surface inside the main window's widget; it follows the
// width of the main window.
#include "app/shell/toolbar.h"
#include "platform/widget.h"
#include "platform/window.h"

#include <QEvent>

namespace {

// Watches the main window's widget for resizes. It is a child of the surface, so Qt deletes it
// together with the surface it points to.
class FollowWidth : public QObject {
  public:
    FollowWidth(HWND bar, QWidget* surface) : QObject(surface), bar_(bar), surface_(surface) {}

  protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Resize && IsWindow(bar_)) {
            RECT r = GetClientRect(bar_);
            // The larger width wins, so the bar widens with the main window but is not narrowed
            // here: from 800, a parent of 1000 gives 1000, and a parent of 700 changes nothing.
            int width = std::max(int(r.right), parentWidth());
            if (width != r.right) {
                SetClientSize(bar_, width, r.bottom);
                surface_->setGeometry(0, 0, width, r.bottom);
                InvalidateRect(bar_, nullptr);
            }
        }
        // False lets the main window's widget handle the event as well.
        return false;
    }

  private:
    int parentWidth() const {
        return surface_->parentWidget() ? surface_->parentWidget()->width() : 0;
    }
    HWND bar_;
    QWidget* surface_;
};

} // namespace

void CreateToolbarWidget(HWND bar, HWND parent) {
    QWidget* host = WindowWidget(parent);
    if (!host) return;
    auto* w = new SurfaceWidget(bar, host);
    // Without focus, clicks on the bar leave the keyboard with the terminal.
    w->setFocusPolicy(Qt::NoFocus);
    w->setAcceptDrops(false);
    // Qt reports moves with no button held only when tracking is on, and the tool tips depend on
    // those moves.
    w->setMouseTracking(true);
    RECT r = GetClientRect(bar);
    w->setGeometry(0, 0, std::max(int(r.right), host->width()), r.bottom);
    host->installEventFilter(new FollowWidth(bar, w));
    w->show();
    w->raise();
}

void SetToolbarWidgetTip(HWND bar, const std::string& tip) {
    if (QWidget* w = WindowWidget(bar)) w->setToolTip(QString::fromLatin1(tip.c_str()));
}
