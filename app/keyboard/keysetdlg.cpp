// The key-set list dialog and "Save As" of the keyboard dialog.
#include "app/keyboard/keyaccess.h"
#include "app/keyboard/keydialogs.h"
#include "app/keyboard/keysets.h"
#include "app/keyboard/keystate.h"
#include "app/session/choosers.h"
#include "platform/msgbox.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstdio>
#include <cstring>

// Builds the dialog without a parent or running it, so the caller must delete it. OK leaves the
// chosen text in keySetChoice, where ChooseKeySet picks it up after the dialog is gone.
QDialog* CreateKeySetListDialog(TerminalContext* ctx) {
    auto* dlg = new QDialog;
    dlg->setObjectName("GETKEYDEF");
    dlg->setWindowTitle("Keyboard Definitions");
    auto* list = new QListWidget(dlg);
    list->setObjectName("590");
    for (const std::string& name : ListKeySets(KeySession(ctx)->iniPath, 0))
        list->addItem(QString::fromLatin1(name.c_str()));
    auto* field = new QLineEdit(dlg);
    field->setObjectName("591");
    field->setMaxLength(79);
    auto copy = [field](QListWidgetItem* item) {
        // The current item can be null, for instance when the list loses its selection; the field
        // then keeps its text.
        if (item) field->setText(item->text());
    };
    QObject::connect(list, &QListWidget::currentItemChanged, dlg, copy);
    QObject::connect(list, &QListWidget::itemDoubleClicked, dlg, copy);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dlg);
    buttons->button(QDialogButtonBox::Ok)->setObjectName("1");
    buttons->button(QDialogButtonBox::Cancel)->setObjectName("2");
    QObject::connect(buttons, &QDialogButtonBox::rejected, dlg, &QDialog::reject);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dlg, [dlg, field, ctx] {
        KeyboardState* ks = KeyboardStateOf(ctx);
        std::snprintf(ks->keySetChoice, sizeof ks->keySetChoice, "%s",
                      field->text().left(79).toLatin1().constData());
        // The length of the choice serves as the dialog's result: "KEYS-VT" ends it with 7. An
        // empty field gives 0, the same as Cancel, so ChooseKeySet needs only one test for both.
        dlg->done(int(std::strlen(ks->keySetChoice)));
    });
    auto* layout = new QVBoxLayout(dlg);
    layout->addWidget(list);
    layout->addWidget(field);
    layout->addWidget(buttons);
    return dlg;
}

int ChooseKeySet(HWND, TerminalContext* ctx, int load) {
    QDialog* dlg = CreateKeySetListDialog(ctx);
    int result = dlg->exec();
    delete dlg;
    if (result <= 0) return 0;
    // A listed entry is "KEYS-" and the name; the name is used as chosen.
    const char* choice = KeyboardStateOf(ctx)->keySetChoice;
    // The five characters of "KEYS-" are skipped, so "KEYS-VT" gives "VT". A text of five
    // characters or fewer gives the empty name.
    const char* name = std::strlen(choice) > 5 ? choice + 5 : "";
    SessionRecord* s = KeySession(ctx);
    std::snprintf(s->keySetName, sizeof s->keySetName, "%s", name);
    // The session's key-set name has changed by now whether or not the set is loaded.
    if (load) LoadKeySet(ctx, s->keySetName);
    return result;
}

// Cancel and an empty answer both end with 0 and write nothing. After a save the session keeps its
// current keySetName; the new name is used only for the file.
int SaveKeySetAs(HWND, TerminalContext* ctx) {
    SessionRecord* s = KeySession(ctx);
    if (PromptLine(ctx, "Enter Key Definition Name", s->keySetName) != IDOK || !s->promptAnswer[0])
        return 0;
    return SaveKeySet(ctx, s->promptAnswer);
}
