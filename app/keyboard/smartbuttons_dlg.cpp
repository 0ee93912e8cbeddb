// The SmartButtons dialog: labels and key texts of a host's buttons.
#include "app/keyboard/smartbuttons.h"

#include "app/session/session.h"
#include "app/settings/settings_file.h"
#include "app/ui/dialog_run.h"
#include "video/context.h"

#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cstdio>

namespace {
// Indexes 0 to 7 can be edited. The ninth button is shown for BA-80 alone, whose texts readButtons
// generates.
constexpr int kButtonsInDialog = 8;
} // namespace

// Control ids tie the fields to the OK handler: label i is 860 + i and key text i is 868 + i, so
// the third row has 862 and 870. The dialog has no parent; whoever calls this must delete it, as
// SmartButtonsDialog does through RunAndDeleteDialog.
QDialog* CreateSmartButtonsDialog(TerminalContext* ctx) {
    SessionRecord* s = ctx->session;
    auto* dlg = new QDialog;
    dlg->setObjectName("SMARTBUTTONS");
    dlg->setWindowTitle("SmartButtons");
    auto* grid = new QGridLayout(dlg);
    grid->addWidget(MakeLabel(dlg, nullptr, "Host"), 0, 0);
    grid->addWidget(MakeEdit(dlg, "876", FromBytes(s->hostName), 254), 0, 1, 1, 2);
    for (int i = 0; i < kButtonsInDialog; ++i) {
        char id[8];
        std::snprintf(id, sizeof id, "%d", 860 + i);
        grid->addWidget(MakeEdit(dlg, id, FromBytes(s->buttonTitles[i]), 13), i + 1, 1);
        std::snprintf(id, sizeof id, "%d", 868 + i);
        grid->addWidget(MakeEdit(dlg, id, FromBytes(s->buttonKeys[i]), 255), i + 1, 2);
        grid->addWidget(MakeLabel(dlg, nullptr, QByteArray::number(i + 1).constData()), i + 1, 0);
    }
    QPushButton* ok = MakeButton(dlg, "1", "OK");
    QPushButton* cancel = MakeButton(dlg, "2", "Cancel");
    ok->setDefault(true);
    grid->addWidget(ok, kButtonsInDialog + 1, 1);
    grid->addWidget(cancel, kButtonsInDialog + 1, 2);
    QObject::connect(ok, &QPushButton::clicked, dlg, [dlg, ctx] {
        SessionRecord* s = ctx->session;
        char host[kHostNameSize], key[24], value[kButtonKeySize];
        ToBytes(Control<QLineEdit>(dlg, "876")->text(), host, sizeof host);
        // Without a host name there is no section to write to, so nothing is saved and the dialog
        // stays open.
        if (!host[0]) return;
        for (int i = 0; i < kButtonsInDialog; ++i) {
            char id[8];
            std::snprintf(id, sizeof id, "%d", 860 + i);
            // 14 bytes hold the 13 characters the field accepts and the terminating zero.
            ToBytes(Control<QLineEdit>(dlg, id)->text(), value, 14);
            std::snprintf(key, sizeof key, "ButtonTitle%d", i);
            SettingsWrite(host, key, value, s->iniPath);
            std::snprintf(id, sizeof id, "%d", 868 + i);
            ToBytes(Control<QLineEdit>(dlg, id)->text(), value, sizeof value);
            std::snprintf(key, sizeof key, "ButtonKey%d", i);
            SettingsWrite(host, key, value, s->iniPath);
        }
        // Must follow the writes, because the bar rereads its texts from the settings file. It
        // reads them for the session's host, so texts saved under another name do not show on the
        // current bar.
        UpdateButtonBar(ctx, BUTTONBAR_RENEW);
        dlg->done(1);
    });
    QObject::connect(cancel, &QPushButton::clicked, dlg, [dlg] { dlg->done(0); });
    return dlg;
}

int SmartButtonsDialog(HWND window, TerminalContext* ctx) {
    return RunAndDeleteDialog(window, CreateSmartButtonsDialog(ctx));
}
