// The Script Selection dialog: its field starts from the host's SCRIPT and
// OK writes it back.
#include "app/script/script_dialog.h"
#include "app/session/session.h"
#include "platform/profile.h"
#include "tests/unit/script/script_fixture.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// Writes a settings file with one host section and points the session at it. The host name must
// match the section name, because both the dialog and Script() look for SCRIPT under it.
struct DialogSession : ScriptSession {
    DialogSession() {
        ini = File("kelvane.ini", "[pub]\nSCRIPT=~login.scr\n");
        std::snprintf(t.s->iniPath, sizeof t.s->iniPath, "%s", ini.c_str());
        std::snprintf(t.s->hostName, sizeof t.s->hostName, "pub");
    }
    // Reads the settings file again on each call, so a test sees what was really stored and not
    // the session's copy. A missing entry gives an empty string.
    std::string Script() {
        char value[600];
        ProfileGetString("pub", "SCRIPT", "", value, sizeof value, ini.c_str());
        return value;
    }
    std::string ini;
};

TEST(ScriptDialog, OkWritesTheFieldAsTheHostsScript) {
    DialogSession t;
    // A wrong value is planted first, to prove that building the dialog loads the script name from
    // the settings file.
    std::snprintf(t.t.s->loginScript, sizeof t.t.s->loginScript, "stale");
    QDialog* d = BuildScriptFileDialog(t.t.ctx);
    EXPECT_EQ(d->windowTitle(), "Script Selection");
    auto* field = d->findChild<QLineEdit*>("526");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text(), "~login.scr");
    EXPECT_EQ(field->selectedText(), "~login.scr");
    EXPECT_STREQ(t.t.s->loginScript, "~login.scr"); // re-read from the file
    ASSERT_NE(d->findChild<QPushButton*>("532"), nullptr);
    ASSERT_NE(d->findChild<QPushButton*>("533"), nullptr);
    field->setText("/srv/scripts/new.scr");
    // The dialog is never run: clicking the button with id 1 is enough to store the text and set
    // the result.
    d->findChild<QPushButton*>("1")->click();
    EXPECT_EQ(d->result(), QDialog::Accepted);
    EXPECT_STREQ(t.t.s->loginScript, "/srv/scripts/new.scr");
    EXPECT_EQ(t.Script(), "/srv/scripts/new.scr");
    delete d;
}

// Building the dialog has already loaded loginScript, so Cancel must leave both that copy and the
// file at the old name.
TEST(ScriptDialog, CancelChangesNothing) {
    DialogSession t;
    QDialog* d = BuildScriptFileDialog(t.t.ctx);
    d->findChild<QLineEdit*>("526")->setText("other.scr");
    d->findChild<QPushButton*>("2")->click();
    EXPECT_EQ(d->result(), QDialog::Rejected);
    EXPECT_STREQ(t.t.s->loginScript, "~login.scr");
    EXPECT_EQ(t.Script(), "~login.scr");
    delete d;
}

// Enters 300 characters and expects the first 255 in the session after OK; the rest is cut off
// without an error.
TEST(ScriptDialog, FieldTakesAt255Characters) {
    DialogSession t;
    QDialog* d = BuildScriptFileDialog(t.t.ctx);
    auto* field = d->findChild<QLineEdit*>("526");
    field->setText(QString(300, 'a'));
    d->findChild<QPushButton*>("1")->click();
    EXPECT_EQ(std::string(t.t.s->loginScript), std::string(255, 'a'));
    delete d;
}

} // namespace
