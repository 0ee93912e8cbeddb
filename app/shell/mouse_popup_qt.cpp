// The right-button popup as a Qt menu at the pointer.
#include "app/session/session.h"
#include "app/shell/menu.h"
#include "app/shell/mouse_menu.h"
#include "platform/window.h"
#include "video/context.h"

#include <QCursor>
#include <QMenu>
#include <QWidget>

int TrackMousePopup(TerminalContext* ctx, int x, int y) {
    HWND hwnd = ctx->session->hwndMain;
    HMENU popup = static_cast<HMENU>(ctx->session->hMousePopup);
    QWidget* surface = WindowWidget(hwnd);
    if (!surface || !IsMenu(popup)) return 0;
    QMenu menu(surface);
    int n = GetMenuItemCount(popup);
    for (int i = 0; i < n; ++i) {
        int state = GetMenuState(popup, unsigned(i), MF_BYPOSITION);
        if (state & MF_SEPARATOR) {
            menu.addSeparator();
            continue;
        }
        QAction* a = menu.addAction(
            QString::fromLatin1(GetMenuString(popup, unsigned(i), MF_BYPOSITION).c_str()));
        // The command number travels with the action, so the choice can be turned back into a
        // command after the menu closes.
        a->setData(GetMenuItemID(popup, i));
        a->setEnabled(!(state & (MF_GRAYED | MF_DISABLED)));
    }
    // exec blocks until the menu closes and returns null when it was dismissed without a choice.
    QAction* chosen = menu.exec(surface->mapToGlobal(QPoint(x, y)));
    if (!chosen) return 0;
    // Posted rather than sent, so the command runs from the message queue and not while the QMenu
    // still exists.
    PostMessage(hwnd, WM_COMMAND, WPARAM(chosen->data().toInt()), 0);
    return 1;
}
