// The Security dialog of a host: the encrypted login's switch, login name
// and phrase file, and enciphering or deciphering that file.
#include "app/settings/dialogs/settings_dialogs.h"
#include "app/ui/dialog_run.h"

#include "app/net/cipher_stream.h"
#include "app/net/phrase_file.h"
#include "app/session/choosers.h"
#include "app/session/session.h"
#include "app/session/session_control.h"
#include "app/session/strings.h"
#include "app/settings/settings_file.h"
#include "platform/msgbox.h"
#include "platform/profile.h"
#include "video/context.h"

#include <QCheckBox>
#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <memory>
#include <string>

namespace {

constexpr int kSelectPhraseFileTitle = 3009;
constexpr int kPhraseFileChooser = 4;

// Shared by the dialog's handlers through a shared_ptr, so it lives as long as they do.
struct SecurityState {
    int encrypted;          // what the phrase file is now
    std::string editedFile; // the path shown at opening
};

QString text(QDialog* dlg, const char* id) {
    return dlg->findChild<QLineEdit*>(id)->text();
}

// Sets the radio button from the state, which also undoes the change that a click on the button
// makes by itself.
void showState(QDialog* dlg, const SecurityState& state) {
    dlg->findChild<QRadioButton*>("767")->setChecked(state.encrypted != 0);
}

// Enciphers the phrase file for direction 0 and deciphers it for 1, with the key from field 763.
// The recorded state changes only after success, so a failed run leaves the button showing what it
// showed before.
void transform(QDialog* dlg, TerminalContext* ctx, SecurityState* state, int direction) {
    QLineEdit* keyEdit = dlg->findChild<QLineEdit*>("763");
    if (keyEdit->text().isEmpty()) {
        MessageBox(SessionWindow(), "A key is required!", kAppCaption, MB_OK | MB_ICONERROR);
        return;
    }
    char key[256];
    ToBytes(keyEdit->text(), key, sizeof key);
    bool done = PhraseFileTransform(ctx, key, direction);
    // Wiped before the result is tested, so that the copy of the key is cleared after a failure
    // too.
    WipeSecret(key, sizeof key);
    if (!done) return;
    state->encrypted = direction == 0 ? 1 : 0;
    showState(dlg, *state);
}

// Starts the chooser from the path now in the field. A choice goes into the field and into the
// session at once, while the settings file gets it at OK; a cancelled chooser changes neither.
void select(QDialog* dlg, TerminalContext* ctx) {
    SessionRecord* s = ctx->session;
    char path[kPathSize];
    ToBytes(text(dlg, "762"), path, sizeof path);
    // Paths keep their case here: the file system tells names apart by it.
    if (!ChooseFile(ctx, kSelectPhraseFileTitle, kPhraseFileChooser, path, sizeof path)) return;
    dlg->findChild<QLineEdit*>("762")->setText(FromBytes(path));
    ToBytes(FromBytes(path), s->phraseFile, sizeof s->phraseFile);
}

// Takes the path from the field, so one that was typed and not chosen is saved as well. The phrase
// file and its state go into the common section, whereas the login name belongs to the host's own
// section. The switch is set in the session only.
void ok(QDialog* dlg, TerminalContext* ctx, const SecurityState& state) {
    SessionRecord* s = ctx->session;
    s->desloginEnabled = dlg->findChild<QCheckBox*>("760")->isChecked() ? 1 : 0;
    char value[256];
    ToBytes(text(dlg, "762"), value, sizeof value);
    SettingsWrite(kTermSection, "KeyFile", value, s->iniPath);
    SettingsWriteInt(kTermSection, "Encrypted", state.encrypted, s->iniPath);
    ToBytes(text(dlg, "761"), value, sizeof value);
    SettingsWrite(s->hostName, "User", value, s->iniPath);
    dlg->done(1);
}

// Creates the controls under the ids that the handlers look up, so it has to run before they are
// connected.
void build(QDialog* dlg, TerminalContext* ctx, const SecurityState& state) {
    SessionRecord* s = ctx->session;
    auto* grid = new QGridLayout(dlg);
    grid->addWidget(MakeCheck(dlg, "760", "Deslogin", s->desloginEnabled != 0), 0, 0);
    grid->addWidget(MakeLabel(dlg, nullptr, "Login Name"), 1, 0);
    grid->addWidget(MakeEdit(dlg, "761", FromBytes(s->loginUser), 255), 1, 1, 1, 2);
    grid->addWidget(MakeLabel(dlg, nullptr, "Phrase File"), 2, 0);
    grid->addWidget(MakeEdit(dlg, "762", FromBytes(s->phraseFile), 255), 2, 1);
    grid->addWidget(MakeButton(dlg, "766", "Select"), 2, 2);
    grid->addWidget(MakeLabel(dlg, nullptr, "Phrase File Key"), 3, 0);
    QLineEdit* key = MakeEdit(dlg, "763", QString(), 255);
    // The key is masked on screen, and the field starts empty at each opening.
    key->setEchoMode(QLineEdit::Password);
    grid->addWidget(key, 3, 1, 1, 2);
    grid->addWidget(MakeButton(dlg, "764", "Encrypt  File"), 4, 0);
    grid->addWidget(MakeButton(dlg, "765", "Decrypt  File"), 4, 1);
    grid->addWidget(MakeButton(dlg, "768", "Edit File"), 4, 2);
    grid->addWidget(MakeLabel(dlg, nullptr, "State of Phrase File:"), 5, 0);
    grid->addWidget(MakeRadio(dlg, "767", "Encrypted", state.encrypted != 0), 5, 1);
    grid->addWidget(MakeButton(dlg, "1", "OK"), 6, 1);
    grid->addWidget(MakeButton(dlg, "2", "Cancel"), 6, 2);
    // Without the DES library neither direction can be run, so both buttons are off; the rest of
    // the dialog still works.
    if (!s->desLibraryPresent) {
        dlg->findChild<QPushButton*>("764")->setEnabled(false);
        dlg->findChild<QPushButton*>("765")->setEnabled(false);
    }
}

} // namespace

// The starting state comes from the "Encrypted" entry of the settings file, not from a look at the
// phrase file itself. That is why every way of closing the dialog has to write the entry back: ok
// does it for OK, and the rejected handler for Cancel and Escape.
QDialog* CreateSecurityDialog(HWND, TerminalContext* ctx) {
    SessionRecord* s = ctx->session;
    auto* dlg = new QDialog;
    dlg->setObjectName("SECURITY");
    dlg->setWindowTitle("Security ");
    auto state = std::make_shared<SecurityState>();
    state->encrypted = ProfileGetInt(kTermSection, "Encrypted", 0, s->iniPath);
    state->editedFile = s->phraseFile;
    build(dlg, ctx, *state);
    // QAbstractButton fits both the push buttons and the radio button 767, so one helper connects
    // them all.
    auto click = [dlg](const char* id, auto f) {
        QObject::connect(dlg->findChild<QAbstractButton*>(id), &QAbstractButton::clicked, dlg, f);
    };
    click("766", [dlg, ctx] { select(dlg, ctx); });
    click("768", [ctx, state] {
        if (GetSessionHooks().openFileEditor)
            GetSessionHooks().openFileEditor(ctx, state->editedFile.c_str());
    });
    click("764", [dlg, ctx, state] { transform(dlg, ctx, state.get(), 0); });
    click("765", [dlg, ctx, state] { transform(dlg, ctx, state.get(), 1); });
    // The radio button only shows the state; clicking it changes nothing.
    click("767", [dlg, state] { showState(dlg, *state); });
    click("1", [dlg, ctx, state] { ok(dlg, ctx, *state); });
    // Uses reject so that the rejected signal is sent and the handler below saves the state.
    click("2", [dlg] { dlg->reject(); });
    // Cancel or Escape: the file may have been transformed meanwhile.
    QObject::connect(dlg, &QDialog::rejected, dlg, [ctx, state] {
        // OK doesn't come through here: done(1) is Qt's accepted result, and ok has written the
        // value already.
        SettingsWriteInt(kTermSection, "Encrypted", state->encrypted, ctx->session->iniPath);
    });
    return dlg;
}

int SecurityDialog(HWND window, TerminalContext* ctx) {
    return RunAndDeleteDialog(window, CreateSecurityDialog(window, ctx));
}
