// The extended host directory (bbs.txt in the program directory) and the
// this-host dialog.
#include "app/net/telnet_address.h"
#include "app/settings/dialogs/host_lists.h"
#include "app/settings/dialogs/settings_dialogs.h"
#include "app/tools/resolve.h"
#include "app/ui/dialog_run.h"

#include "app/session/program_args.h"
#include "app/session/session.h"
#include "app/session/session_control.h"
#include "app/session/strings.h"
#include "platform/clipboard.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "platform/window.h"
#include "video/context.h"

#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <unistd.h>

#include <cstring>
#include <string>

namespace {

// Uses the session's program directory when it is set and falls back to ProgramDirectory() when
// the string is empty.
std::string bbsPath(TerminalContext* ctx) {
    const char* dir = ctx->session->programDir;
    return JoinPath(dir[0] ? dir : ProgramDirectory(), "bbs.txt");
}

// bbs.txt is a file anyone may hand out: an address that is not a host or
// a telnet URL (an option, a control byte, a ';') starts nothing.
void startCopyFor(HWND owner, const std::string& address) {
    TelnetAddress parsed;
    std::string why;
    if (!ParseHostAddress(address, &parsed, &why)) {
        // The address goes through PrintableForMessage because the text just refused may hold
        // control bytes. The reason comes from ParseHostAddress.
        std::string text =
            "This address cannot be used:\n" + why + "\n(" + PrintableForMessage(address) + ")";
        MessageBox(owner, text.c_str(), kAppCaption, MB_OK | MB_ICONERROR);
        return;
    }
    StartProgramArgs({JoinPath(ProgramDirectory(), "kelvane"), address, "-c"}, SW_SHOWNORMAL);
}

void startEditorOn(TerminalContext* ctx, const std::string& path) {
    // Without the hook the Edit button does nothing.
    if (GetSessionHooks().editFile) GetSessionHooks().editFile(ctx, path.c_str());
}

} // namespace

// Builds the phone book dialog for the caller to run and delete. Both OK and a double click on an
// entry end it with 1.
QDialog* CreateExtendedDirectoryDialog(HWND window, TerminalContext* ctx) {
    auto* dlg = new QDialog;
    dlg->setObjectName("EPHONEBOOK");
    dlg->setWindowTitle("Extended Phone Book");
    auto* grid = new QGridLayout(dlg);
    auto* entries = new QListWidget(dlg);
    entries->setObjectName("593");
    // A hidden list that runs parallel to the entries read from bbs.txt: each one adds a row to
    // both lists, and a double click looks up the address by row number. Sorting, inserting or
    // removing rows in just one of them would pair entries with the wrong addresses.
    auto* addresses = new QListWidget(dlg);
    addresses->setObjectName("594");
    addresses->hide();
    grid->addWidget(entries, 0, 0, 1, 2);
    PaintHostList(entries, ctx->session->iniPath);
    QPushButton* edit = MakeButton(dlg, "592", "&Edit");
    QPushButton* ok = MakeButton(dlg, "1", "&Ok");
    grid->addWidget(edit, 1, 0);
    grid->addWidget(ok, 1, 1);
    std::string path = bbsPath(ctx);
    std::vector<BbsEntry> list;
    // A failed read is reported, but the dialog still opens, so Edit remains available.
    if (!ReadBbsFile(path.c_str(), &list)) ShowFileError(window, path.c_str());
    for (const BbsEntry& e : list) {
        entries->addItem(FromBytes(e.text.c_str()));
        addresses->addItem(FromBytes(e.address.c_str()));
    }
    // The path is captured by value, because the local string is gone by the time the button is
    // clicked.
    QObject::connect(edit, &QPushButton::clicked, dlg, [ctx, path] { startEditorOn(ctx, path); });
    QObject::connect(ok, &QPushButton::clicked, dlg, [dlg] { dlg->done(1); });
    QObject::connect(entries, &QListWidget::itemDoubleClicked, dlg,
                     [window, dlg, entries, addresses](QListWidgetItem*) {
                         // item() returns null for a row with no address, and then nothing is
                         // started. The dialog closes in every case, also after a refused address.
                         QListWidgetItem* a = addresses->item(entries->currentRow());
                         if (a) startCopyFor(window, a->text().toLatin1().toStdString());
                         dlg->done(1);
                     });
    return dlg;
}

int ExtendedDirectoryDialog(HWND window, TerminalContext* ctx) {
    return RunAndDeleteDialog(window, CreateExtendedDirectoryDialog(window, ctx));
}

// Shows the machine's address and name with a copy button for each. The window argument is not
// needed here; it is unnamed and serves ThisHostDialog's call.
QDialog* CreateThisHostDialog(HWND, TerminalContext* ctx) {
    auto* dlg = new QDialog;
    dlg->setObjectName("WHO");
    dlg->setWindowTitle("This Host");
    auto* grid = new QGridLayout(dlg);
    // The texts stay from one opening to the next.
    static std::string name, address;
    // Runs at each opening, and is handed the texts left by the previous one.
    LocalHostIdentity(ctx, &name, &address);
    grid->addWidget(MakeLabel(dlg, nullptr, "IP Address:"), 0, 0);
    QLineEdit* ip = MakeEdit(dlg, "670", FromBytes(address.c_str()), 0);
    grid->addWidget(ip, 0, 1);
    grid->addWidget(MakeLabel(dlg, nullptr, "Host Name:"), 1, 0);
    QLineEdit* host = MakeEdit(dlg, "671", FromBytes(name.c_str()), 0);
    grid->addWidget(host, 1, 1);
    // Read-only rather than disabled, so the text can still be selected by hand.
    for (QLineEdit* e : {ip, host})
        e->setReadOnly(true);
    QPushButton* copyIp = MakeButton(dlg, "684", "Copy &IP");
    QPushButton* copyHost = MakeButton(dlg, "683", "Copy &Host");
    QPushButton* cancel = MakeButton(dlg, "2", "Cancel");
    grid->addWidget(copyIp, 2, 0);
    grid->addWidget(copyHost, 2, 1);
    grid->addWidget(cancel, 2, 2);
    // The handlers read the edit when clicked and hold just its pointer. The dialog is the
    // connection's context, so they cannot run after it is destroyed.
    QObject::connect(copyIp, &QPushButton::clicked, dlg,
                     [ip] { SetClipboardText(ip->text().toLatin1().toStdString()); });
    QObject::connect(copyHost, &QPushButton::clicked, dlg,
                     [host] { SetClipboardText(host->text().toLatin1().toStdString()); });
    QObject::connect(cancel, &QPushButton::clicked, dlg, [dlg] { dlg->done(0); });
    return dlg;
}

int ThisHostDialog(HWND window, TerminalContext* ctx) {
    return RunAndDeleteDialog(window, CreateThisHostDialog(window, ctx));
}
