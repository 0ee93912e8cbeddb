// The toolbar's surface inside the main window's widget.
#include "app/shell/toolbar.h"
#include "platform/widget.h"
#include "platform/window.h"

void CreateToolbarWidget(HWND bar, HWND parent) {
    QWidget* host = WindowWidget(parent);
    if (!host) return;
    auto* w = new SurfaceWidget(bar, host);
    w->setFocusPolicy(Qt::NoFocus);
    w->setAcceptDrops(false);
    w->setMouseTracking(true);
    RECT r = GetClientRect(bar);
    w->setGeometry(0, 0, r.right, r.bottom);
    w->show();
    w->raise();
}

void SetToolbarWidgetTip(HWND bar, const std::string& tip) {
    if (QWidget* w = WindowWidget(bar)) w->setToolTip(QString::fromLatin1(tip.c_str()));
}
