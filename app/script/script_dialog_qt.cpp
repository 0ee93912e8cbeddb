// The Script Selection dialog of the phone directory.
#include "app/script/script.h"
#include "app/script/script_dialog.h"
#include "app/session/session.h"
#include "app/session/session_control.h"
#include "app/settings/settings_file.h"
#include "platform/msgbox.h"
#include "platform/process.h"
#include "platform/profile.h"
#include "platform/window.h"
#include "video/context.h"

#include <QDialog>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstdio>

namespace {

// Lets the user view, pick or edit the script path stored for the current host. The path travels
// from the host's SCRIPT setting into loginScript, then into the edit field, and OK carries it
// back the same way. The buttons act through small helpers that share the session record and the
// field. The modal wrapper at the end builds the dialog, runs it and deletes it, returning 1 only
// for OK.
constexpr int kScriptKeySize = 516;

QPushButton* button(QWidget* parent, const char* text, int id) {
    auto* b = new QPushButton(QString::fromLatin1(text), parent);
    b->setObjectName(QString::number(id));
    // Otherwise Qt could make a focused Edit or Select button the one that Enter presses, instead
    // of OK.
    b->setAutoDefault(false);
    return b;
}

void startEditor(TerminalContext* ctx, QLineEdit* field) {
    QByteArray file = field->text().toLocal8Bit();
    const char* name = file.constData();
    // A leading "~" is a marker in the field, not part of the file name, so the editor hook gets
    // the name without it.
    if (name[0] == '~') ++name;
    if (GetSessionHooks().editFile) GetSessionHooks().editFile(ctx, name);
}

void choose(TerminalContext* ctx, QDialog* dialog, QLineEdit* field) {
    QString f = QFileDialog::getOpenFileName(dialog, "Select Script File", field->text());
    // An empty name means the file dialog was cancelled; the field keeps its text.
    if (f.isEmpty()) return;
    field->setText(f);
    std::snprintf(ctx->session->loginScript, sizeof ctx->session->loginScript, "%s",
                  f.toLocal8Bit().constData());
}

void accept(TerminalContext* ctx, QLineEdit* field) {
    SessionRecord* s = ctx->session;
    // The field limits characters, this limits bytes: 200 characters of two bytes each make 400
    // bytes, of which 255 are kept.
    QByteArray text = field->text().toLocal8Bit().left(255);
    std::snprintf(s->loginScript, sizeof s->loginScript, "%s", text.constData());
    SettingsWrite(s->hostName, "SCRIPT", s->loginScript, s->iniPath);
}

} // namespace

QDialog* BuildScriptFileDialog(TerminalContext* ctx) {
    SessionRecord* s = ctx->session;
    char script[kScriptKeySize];
    // Read anew each time the dialog is built, so the stored setting replaces whatever loginScript
    // held.
    ProfileGetString(s->hostName, "SCRIPT", "", script, sizeof script, s->iniPath);
    std::snprintf(s->loginScript, sizeof s->loginScript, "%s", script);

    auto* dialog = new QDialog;
    dialog->setObjectName("SCRIPT");
    dialog->setWindowTitle("Script Selection");
    auto* field = new QLineEdit(QString::fromLocal8Bit(s->loginScript), dialog);
    field->setObjectName("526");
    field->setMaxLength(255);
    field->selectAll();
    auto* label = new QLabel("Script File", dialog);
    label->setBuddy(field);

    auto* edit = button(dialog, "&Edit", 532);
    auto* select = button(dialog, "&Select", 533);
    auto* ok = button(dialog, "OK", 1);
    auto* cancel = button(dialog, "Cancel", 2);
    ok->setDefault(true);

    auto* row = new QHBoxLayout;
    row->addWidget(edit);
    row->addWidget(select);
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    auto* layout = new QVBoxLayout(dialog);
    layout->addWidget(label);
    layout->addWidget(field);
    layout->addLayout(row);

    // The lambdas hold plain pointers; this works because field is a child of dialog, and the
    // connections end with the dialog.
    QObject::connect(edit, &QPushButton::clicked, dialog,
                     [ctx, field] { startEditor(ctx, field); });
    QObject::connect(select, &QPushButton::clicked, dialog,
                     [ctx, dialog, field] { choose(ctx, dialog, field); });
    QObject::connect(ok, &QPushButton::clicked, dialog, [ctx, dialog, field] {
        // Saved before the dialog closes, while the field can still be read.
        accept(ctx, field);
        dialog->accept();
    });
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return dialog;
}

int ScriptFileDialog(TerminalContext* ctx) {
    QDialog* dialog = BuildScriptFileDialog(ctx);
    dialog->setFocus();
    int result = dialog->exec() == QDialog::Accepted ? 1 : 0;
    delete dialog;
    return result;
}
