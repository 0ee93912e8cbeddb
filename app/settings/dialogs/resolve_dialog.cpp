/*
 * Looks up a host name or an IP address and shows the answer in the same two fields. The dialog is
 * opened only once the socket library is loaded, and its Resolve button runs resolve, which reads
 * both fields, does the lookup and writes back what was found. The session supplies the starting
 * host name and is not changed by the result.
 */
#include "app/net/net.h"
#include "app/session/session.h"
#include "app/session/session_control.h"
#include "app/settings/dialogs/tool_dialogs.h"
#include "app/tools/resolve.h"
#include "app/ui/dialog_run.h"
#include "statbar/statbar.h"
#include "video/context.h"

#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

void showConnectedPicture(TerminalContext* ctx, int picture) {
    const SessionHooks& h = GetSessionHooks();
    if (h.showPicture) h.showPicture(ctx, STATBAR_PANE_CONNECTED, picture);
}

// A TCP/IP host's name is its Phone value; otherwise the directory name.
const char* startingHost(const SessionRecord* s) {
    // A dotted address is no name to look up, so the directory name is used then, as it is when
    // Phone is empty.
    if (s->phone[0] && !NetIsDottedAddress(s->phone)) return s->phone;
    return s->hostName;
}

void resolve(TerminalContext* ctx, QLineEdit* address, QLineEdit* host) {
    // The status bar shows the connected picture during the lookup, but just for an unconnected
    // session. An open connection already has its own picture, and setting it back at the end
    // would show that connection as closed.
    bool picture = !ctx->connected;
    if (picture) showConnectedPicture(ctx, STATBAR_PIC_CONNECTED);
    char name[kResolveTextSize], dotted[kResolveTextSize], found[kResolveTextSize] = {};
    ToBytes(host->text(), name, sizeof name);
    ToBytes(address->text(), dotted, sizeof dotted);
    // Noted before the lookup, because dotted is also read afterwards as the address to show. The
    // host field is replaced only if the user had entered an address; otherwise the typed name
    // stays.
    bool hadAddress = dotted[0] != 0;
    if (ResolveLookup(ctx, name, dotted, found, sizeof found)) {
        address->setText(FromBytes(dotted));
        if (hadAddress) host->setText(FromBytes(found));
    }
    if (picture) showConnectedPicture(ctx, STATBAR_PIC_NOT_CONNECTED);
    address->setFocus();
}

} // namespace

QDialog* CreateResolveDialog(HWND, TerminalContext* ctx) {
    auto* dlg = new QDialog;
    dlg->setObjectName("RESOLVE");
    dlg->setWindowTitle("Resolve");
    auto* grid = new QGridLayout(dlg);
    QLineEdit* address = MakeEdit(dlg, "670", QString(), 255);
    QLineEdit* host = MakeEdit(dlg, "671", FromBytes(startingHost(ctx->session)), 255);
    grid->addWidget(MakeLabel(dlg, nullptr, "IP Address:"), 0, 0);
    grid->addWidget(address, 0, 1, 1, 2);
    grid->addWidget(MakeLabel(dlg, nullptr, "Host Name:"), 1, 0);
    grid->addWidget(host, 1, 1, 1, 2);
    QLabel* notes[3] = {MakeLabel(dlg, "675", ""), MakeLabel(dlg, "673", ""),
                        MakeLabel(dlg, "674", "")};
    for (int i = 0; i < 3; ++i)
        grid->addWidget(notes[i], 2, i);
    QPushButton* clear = MakeButton(dlg, "672", "C&lear");
    QPushButton* run = MakeButton(dlg, "1", "&Resolve");
    QPushButton* cancel = MakeButton(dlg, "2", "&Cancel");
    grid->addWidget(clear, 3, 0);
    grid->addWidget(run, 3, 1);
    grid->addWidget(cancel, 3, 2);
    PaintFieldsGrey(dlg);
    address->setFocus();
    QObject::connect(run, &QPushButton::clicked, dlg,
                     [ctx, address, host] { resolve(ctx, address, host); });
    QObject::connect(clear, &QPushButton::clicked, dlg, [address, host, notes] {
        address->clear();
        host->clear();
        for (QLabel* l : notes)
            l->clear();
        ClearStatusText();
    });
    QObject::connect(cancel, &QPushButton::clicked, dlg, [dlg] { dlg->done(0); });
    return dlg;
}

int ResolveDialog(HWND window, TerminalContext* ctx) {
    // The library is loaded on first need. If it still isn't there, the dialog doesn't open and
    // the result is 0, the same as Cancel.
    if (!ctx->session->socketLibrary) NetLoadLibrary(ctx);
    if (!ctx->session->socketLibrary) return 0;
    return RunAndDeleteDialog(window, CreateResolveDialog(window, ctx));
}
