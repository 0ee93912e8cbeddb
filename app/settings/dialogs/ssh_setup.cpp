// The SSH client setup dialog: where the client forwards from, and which
// client program and cipher to use.
#include "app/settings/dialogs/settings_dialogs.h"
#include "app/ui/dialog_run.h"

#include "app/session/session.h"
#include "app/settings/settings_file.h"
#include "video/context.h"

#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

// Builds the dialog from the session record and copies the fields back only when OK is clicked, so
// Browse and Cancel leave the record as it was. The string control names tie the halves together:
// OK finds the edits and radio buttons again by the names they were made with. SshSetupDialog runs
// the dialog, and SshSettingsSave then stores the record under the host's section. The click
// handlers keep the session pointer, so the record must outlive the dialog.
QDialog* CreateSshSetupDialog(HWND window, TerminalContext* ctx) {
    SessionRecord* s = ctx->session;
    auto* dlg = new QDialog;
    dlg->setObjectName("FSECURE");
    dlg->setWindowTitle("F-Secure Setup");
    auto* grid = new QGridLayout(dlg);
    grid->addWidget(MakeLabel(dlg, nullptr, "Host"), 0, 0);
    grid->addWidget(MakeEdit(dlg, "202", FromBytes(s->sshHost), 254), 0, 1, 1, 3);
    grid->addWidget(MakeLabel(dlg, nullptr, "Port"), 1, 0);
    grid->addWidget(MakeEdit(dlg, "203", FromBytes(s->sshPort), 254), 1, 1, 1, 3);
    grid->addWidget(MakeLabel(dlg, nullptr, "Client"), 2, 0);
    QLineEdit* client = MakeEdit(dlg, "204", FromBytes(s->sshClientPath), 1023);
    grid->addWidget(client, 2, 1, 1, 2);
    QPushButton* browse = MakeButton(dlg, "201", "Browse");
    grid->addWidget(browse, 2, 3);
    grid->addWidget(MakeRadio(dlg, "206", "DES", s->sshCipher == 1), 3, 1);
    grid->addWidget(MakeRadio(dlg, "207", "3DES", s->sshCipher == 2), 3, 2);
    // Takes every value other than 1 and 2, so one button starts checked whatever the record
    // holds. A stored 0 shows as Blowfish and becomes 3 after OK.
    grid->addWidget(MakeRadio(dlg, "208", "Blowfish", s->sshCipher != 1 && s->sshCipher != 2), 3,
                    3);
    QPushButton* ok = MakeButton(dlg, "1", "OK");
    QPushButton* cancel = MakeButton(dlg, "2", "Cancel");
    grid->addWidget(ok, 4, 2);
    grid->addWidget(cancel, 4, 3);
    QObject::connect(browse, &QPushButton::clicked, dlg, [window, client] {
        char path[1024];
        // The chooser starts from the text now in the field, which may differ from the record, and
        // its answer goes back only to the field.
        ToBytes(client->text(), path, sizeof path);
        if (ChooseFileByTitle(window, 3025, "Location of FSECURE client", path, sizeof path))
            client->setText(FromBytes(path));
    });
    QObject::connect(ok, &QPushButton::clicked, dlg, [dlg, s] {
        auto text = [dlg](const char* id) { return Control<QLineEdit>(dlg, id)->text(); };
        // The sizes count the terminating zero: 255 here goes with the 254 given to the edit, and
        // 1024 with 1023 for the client path.
        ToBytes(text("202"), s->sshHost, 255);
        ToBytes(text("203"), s->sshPort, 255);
        ToBytes(text("204"), s->sshClientPath, 1024);
        s->sshCipher = Control<QRadioButton>(dlg, "206")->isChecked()   ? 1
                       : Control<QRadioButton>(dlg, "207")->isChecked() ? 2
                                                                        : 3;
        dlg->done(1);
    });
    // 0 is also QDialog's rejected result, so Escape and Cancel look the same to the caller.
    QObject::connect(cancel, &QPushButton::clicked, dlg, [dlg] { dlg->done(0); });
    return dlg;
}

int SshSetupDialog(HWND window, TerminalContext* ctx) {
    return RunAndDeleteDialog(window, CreateSshSetupDialog(window, ctx));
}

int SshSettingsSave(HWND window, TerminalContext* ctx) {
    int result = SshSetupDialog(window, ctx);
    // Written either way: after Cancel they hold the values as they were.
    SessionRecord* s = ctx->session;
    // The dialog has no control for sshEnabled; it is written as the session holds it. The client
    // path is missing here because it is a global key, FSECUREDIR, which WriteBackGlobalSettings
    // writes.
    SettingsWriteInt(s->hostName, "FSECURE", s->sshEnabled, s->iniPath);
    SettingsWriteInt(s->hostName, "FSECURETYPE", s->sshCipher, s->iniPath);
    SettingsWrite(s->hostName, "FSECUREHOST", s->sshHost, s->iniPath);
    SettingsWrite(s->hostName, "FSECUREPORT", s->sshPort, s->iniPath);
    return result;
}
