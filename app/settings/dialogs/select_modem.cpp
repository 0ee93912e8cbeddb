// Select Modem: the modem types of the shipped modems.ini;
// the chosen type's "ModemReset" becomes the setup string.
#include "app/settings/dialogs/settings_dialogs.h"

#include "app/session/session.h"
#include "app/session/session_control.h"
#include "app/session/strings.h"
#include "app/ui/dialog_run.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "video/context.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdio>
#include <sys/stat.h>

namespace {

// Port value stored by "No Modem".
constexpr int kNoModemPort = 255;

std::string modemsFile(const SessionRecord* s) {
    return ShippedFilesDirectory(s->programDir) + "modems.ini";
}

// Copies the selected type's reset string, when it has one.
void takeReset(QListWidget* list, TerminalContext* ctx, const std::string& file) {
    // With nothing selected, or a type without a reset string, the session keeps the setup string
    // it has.
    QListWidgetItem* item = list->currentItem();
    if (!item) return;
    // The list was filled with fromLocal8Bit; the reverse conversion gives back the section name
    // as the file spells it.
    QByteArray section = item->text().toLocal8Bit();
    std::string reset = ProfileGetText(section.constData(), "ModemReset", "", file.c_str());
    if (reset.empty()) return;
    SessionRecord* s = ctx->session;
    // A reset string too long for the buffer is cut to fit.
    std::snprintf(s->modemSetup, sizeof s->modemSetup, "%s", reset.c_str());
}

} // namespace

// Fills the list with the section names of modems.ini, one for each modem type. The dialog ends
// with 1 after OK or Default, 2 after No Modem and 0 after Cancel, and the session is changed only
// by the first three buttons.
QDialog* CreateSelectModemDialog(HWND window, TerminalContext* ctx) {
    SessionRecord* s = ctx->session;
    std::string file = modemsFile(s);
    auto* dlg = new QDialog;
    dlg->setObjectName("MODEMS");
    dlg->setWindowTitle("Select Modem");
    auto* list = new QListWidget(dlg);
    list->setObjectName("list");
    struct stat st {};
    // A missing file is reported, and the dialog still opens with an empty list, so No Modem and
    // Cancel can be used.
    if (::stat(file.c_str(), &st) != 0) {
        char text[700];
        std::snprintf(text, sizeof text, "%s\n%s", LoadString(IDS_FILE_ERROR), file.c_str());
        MessageBox(window, text, kAppCaption, MB_OK | MB_ICONERROR);
    } else {
        for (const std::string& name : ProfileSectionNames(file.c_str()))
            list->addItem(QString::fromLocal8Bit(name.c_str()));
    }
    QObject::connect(list, &QListWidget::currentTextChanged, dlg, [](const QString& name) {
        // The name is passed as an argument, not as the format, so a percent sign in it is shown
        // as it is.
        SetStatusText("%s", name.toLocal8Bit().constData());
    });
    auto* row = new QHBoxLayout;
    auto* ok = MakeButton(dlg, "1", "OK");
    auto* def = MakeButton(dlg, "default", "Default");
    auto* none = MakeButton(dlg, "nomodem", "No Modem");
    auto* cancel = MakeButton(dlg, "2", "Cancel");
    for (QPushButton* b : {ok, def, none, cancel})
        row->addWidget(b);
    auto* layout = new QVBoxLayout(dlg);
    layout->addWidget(list);
    layout->addLayout(row);
    for (QPushButton* b : {ok, def})
        QObject::connect(b, &QPushButton::clicked, dlg, [dlg, list, ctx, file] {
            takeReset(list, ctx, file);
            dlg->done(1);
        });
    QObject::connect(none, &QPushButton::clicked, dlg, [dlg, ctx] {
        // Leaves the setup string alone and changes just the port.
        ctx->port = kNoModemPort;
        dlg->done(2);
    });
    QObject::connect(cancel, &QPushButton::clicked, dlg, [dlg] { dlg->done(0); });
    return dlg;
}

int SelectModemDialog(HWND window, TerminalContext* ctx) {
    return RunAndDeleteDialog(window, CreateSelectModemDialog(window, ctx));
}
