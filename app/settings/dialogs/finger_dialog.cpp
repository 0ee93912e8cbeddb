/*
 * Builds the window that looks up a typed user@host and shows the reply. One combo box serves as
 * both the query field and the history: it is filled from the settings file on creation, changed
 * by the paste, add and delete buttons, and written back when the dialog finishes. A lookup
 * reports through a panel object, which passes its status and answer text to two read-only fields.
 * The lookup and abort buttons share the network cancel flag, which one clears and the other sets.
 */
#include "app/net/net.h"
#include "app/session/session.h"
#include "app/settings/dialogs/tool_dialogs.h"
#include "app/settings/settings_file.h"
#include "app/tools/finger.h"
#include "app/ui/dialog_run.h"
#include "platform/clipboard.h"
#include "platform/profile.h"
#include "video/context.h"

#include <QComboBox>
#include <QDialog>
#include <QFont>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// Holds plain pointers to widgets the dialog owns, so it must not be used once the dialog is gone.
class DialogPanel : public FingerPanel {
  public:
    DialogPanel(QLineEdit* status, QPlainTextEdit* answer) : status_(status), answer_(answer) {}
    void SetStatus(const char* text) override { status_->setText(FromBytes(text)); }
    void SetAnswer(const std::string& text) override {
        answer_->setPlainText(FromBytes(text.c_str()));
    }

  private:
    QLineEdit* status_;
    QPlainTextEdit* answer_;
};

// The list is sorted without regard to case, as the history is written
// back in the list's order; the same text may be there twice.
void addSorted(QComboBox* list, const QString& text) {
    int at = 0;
    // The test is <= 0, so a new entry goes after those equal to it. With "alpha" and "Beta"
    // listed, "beta" passes both and is inserted at 2.
    while (at < list->count() && list->itemText(at).compare(text, Qt::CaseInsensitive) <= 0)
        ++at;
    list->insertItem(at, text);
    list->setCurrentIndex(at);
}

void readHistory(QComboBox* list, const char* ini) {
    for (int n = 0; n < kFingerHistoryMax; ++n) {
        std::string value = ProfileGetText(kTermSection, FingerHistoryKey(n).c_str(), "", ini);
        // The first empty or absent key ends the history, so entries behind a gap are not read.
        if (value.empty()) break;
        // Inserting in sorted order puts the list right even when the keys were not written in
        // order.
        addSorted(list, FromBytes(value.c_str()));
    }
    // Each insertion made its own entry current, so the choice is put back to the first one.
    if (list->count() > 0) list->setCurrentIndex(0);
}

// Entries from 0 in the list's order; the keys after the last one removed
// so the next reading stops where the list ended.
void writeHistory(const QComboBox* list, const char* ini) {
    // When the list is longer than the limit, the entries that sort last are dropped, whatever
    // their age.
    int count = list->count() < kFingerHistoryMax ? list->count() : kFingerHistoryMax;
    ProfileBeginBatch();
    for (int n = 0; n < count; ++n) {
        char value[256];
        ToBytes(list->itemText(n), value, sizeof value);
        SettingsWrite(kTermSection, FingerHistoryKey(n).c_str(), value, ini);
    }
    // After a list of five shrinks to four, key 4 would still hold the old fifth entry and bring
    // it back at the next reading.
    for (int n = count; n < kFingerHistoryMax; ++n)
        SettingsWrite(kTermSection, FingerHistoryKey(n).c_str(), nullptr, ini);
    ProfileEndBatch();
}

void removeExact(QComboBox* list) {
    // Qt::MatchFixedString compares the whole text but ignores case, so typing "ANN@host" finds
    // "ann@host". The first match goes, a duplicate stays, and text that is not listed changes
    // nothing.
    int at = list->findText(list->currentText(), Qt::MatchFixedString);
    if (at >= 0) list->removeItem(at);
}

} // namespace

// The dialog comes back without a parent and not yet shown, so the caller has to run and delete
// it.
QDialog* CreateFingerDialog(HWND, TerminalContext* ctx) {
    auto* dlg = new QDialog;
    dlg->setObjectName("FINGER");
    dlg->setWindowTitle("Finger");
    auto* grid = new QGridLayout(dlg);
    auto* query = new QComboBox(dlg);
    query->setObjectName("671");
    query->setEditable(true);
    // Without this, Enter in the field would make Qt add the text itself, past addSorted and out
    // of order.
    query->setInsertPolicy(QComboBox::NoInsert);
    // Typed text of 255 single-byte characters and its null just fill the 256-byte buffers used
    // for the lookup and the history.
    query->lineEdit()->setMaxLength(255);
    grid->addWidget(MakeLabel(dlg, nullptr, "Enter user@host"), 0, 0);
    grid->addWidget(query, 0, 1, 1, 4);
    auto* answer = new QPlainTextEdit(dlg);
    answer->setObjectName("677");
    answer->setReadOnly(true);
    QFont fixed = dlg->font();
    fixed.setFamily("zel_oem");
    fixed.setFixedPitch(true);
    // If the named family is not installed, the hint steers Qt to another monospaced font, which
    // keeps columns in the reply aligned.
    fixed.setStyleHint(QFont::Monospace);
    answer->setFont(fixed);
    answer->setMinimumSize(480, 240);
    grid->addWidget(answer, 1, 0, 1, 5);
    QLineEdit* status = MakeEdit(dlg, "675", QString(), 0);
    status->setReadOnly(true);
    grid->addWidget(MakeLabel(dlg, nullptr, "Status"), 2, 0);
    grid->addWidget(status, 2, 1, 1, 4);
    QPushButton* finger = MakeButton(dlg, "1", "&Finger");
    QPushButton* abort = MakeButton(dlg, "678", "A&bort Connect");
    QPushButton* copy = MakeButton(dlg, "679", "C&opy");
    QPushButton* paste = MakeButton(dlg, "680", "&Paste");
    QPushButton* add = MakeButton(dlg, "681", "&Add Link");
    QPushButton* remove = MakeButton(dlg, "682", "&Delete Link");
    QPushButton* cancel = MakeButton(dlg, "2", "&Cancel");
    int column = 0;
    for (QPushButton* b : {finger, abort, copy, paste})
        grid->addWidget(b, 3, column++);
    column = 0;
    for (QPushButton* b : {add, remove, cancel})
        grid->addWidget(b, 4, column++);
    PaintFieldsGrey(dlg);
    // The finished handler keeps this pointer, so the path must stay valid until the dialog
    // closes.
    const char* ini = ctx->session->iniPath;
    readHistory(query, ini);
    query->setFocus();

    auto* panel = new DialogPanel(status, answer);
    // The panel has no parent to delete it. The destroyed signal comes before QObject deletes its
    // children, so the panel goes before the fields it points to.
    QObject::connect(dlg, &QObject::destroyed, [panel] { delete panel; });
    QObject::connect(finger, &QPushButton::clicked, dlg, [ctx, query, panel] {
        // Clears an abort left from before, which would otherwise still be set when this lookup
        // starts.
        NetSetCancel(0);
        char text[256];
        ToBytes(query->currentText(), text, sizeof text);
        if (text[0]) FingerLookup(panel, ctx, text);
    });
    QObject::connect(abort, &QPushButton::clicked, dlg, [] { NetSetCancel(1); });
    QObject::connect(copy, &QPushButton::clicked, answer, &QPlainTextEdit::copy);
    // The clipboard text becomes a history entry and the current query; it is not inserted at the
    // cursor.
    QObject::connect(paste, &QPushButton::clicked, dlg, [query] {
        std::string text = GetClipboardText();
        if (!text.empty()) addSorted(query, FromBytes(text.c_str()));
    });
    QObject::connect(add, &QPushButton::clicked, dlg, [query] {
        QString text = query->currentText();
        if (!text.isEmpty()) addSorted(query, text);
    });
    QObject::connect(remove, &QPushButton::clicked, dlg, [query] { removeExact(query); });
    // Calling done emits finished, so entries added or deleted are saved on Cancel too.
    QObject::connect(cancel, &QPushButton::clicked, dlg, [dlg] { dlg->done(0); });
    // Every way out keeps the history, Escape and the frame's close included.
    QObject::connect(dlg, &QDialog::finished, dlg, [query, ini] { writeHistory(query, ini); });
    return dlg;
}

int FingerDialog(HWND window, TerminalContext* ctx) {
    return RunAndDeleteDialog(window, CreateFingerDialog(window, ctx));
}
