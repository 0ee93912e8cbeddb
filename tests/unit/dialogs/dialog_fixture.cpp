/*
 * Gives dialog tests a main window plus helpers that press buttons, fill edits and read lists by
 * object name. A test installs a driver with OnDialog, sends the command that opens a dialog, and
 * then checks the window, the recorded boxes or the settings file. The hooks are set through free
 * functions and outlive the test object, so TearDown has to replace them.
 */
#include "tests/unit/dialogs/dialog_fixture.h"

#include "app/settings/settings_file.h"
#include "app/shell/mainwnd.h"
#include "app/ui/dialog_run.h"
#include "platform/window.h"

#include <gtest/gtest.h>

void DialogTest::SetUp() {
    MainWindowTest::SetUp();
}

void DialogTest::TearDown() {
    // Drivers capture test locals by reference, so the last one is dropped before the base
    // teardown; a dialog opened from here on closes at once.
    SetDialogHook([](QDialog* d) { d->done(0); });
    SetColorChooserHook(nullptr);
    SetFontChooserHook(nullptr);
    MainWindowTest::TearDown();
}

void DialogTest::Recreate() {
    DestroyQuietly();
    // The loop runs only to consume a pending quit; with none waiting it might not return.
    if (QuitPending()) RunMessageLoop();
    ResetClosingDown();
    SetSettingsReadOnly(false);
    boxes.clear();
}

void DialogTest::OnDialog(std::function<void(QDialog*)> drive) {
    SetDialogHook(std::move(drive));
}

void DialogTest::Click(QDialog* d, const char* id) {
    auto* b = d->findChild<QAbstractButton*>(id);
    ASSERT_NE(b, nullptr) << id;
    ASSERT_TRUE(b->isEnabled()) << id;
    b->click();
}

void DialogTest::SetText(QDialog* d, const char* id, const char* text) {
    auto* e = d->findChild<QLineEdit*>(id);
    ASSERT_NE(e, nullptr) << id;
    e->setText(QString::fromLatin1(text));
}

QString DialogTest::Text(QDialog* d, const char* id) {
    auto* e = d->findChild<QLineEdit*>(id);
    return e ? e->text() : QString("<no %1>").arg(id);
}

QListWidget* DialogTest::List(QDialog* d, const char* id) {
    return d->findChild<QListWidget*>(id);
}

std::vector<std::string> DialogTest::Items(QListWidget* list) {
    std::vector<std::string> out;
    for (int i = 0; i < list->count(); ++i)
        out.push_back(list->item(i)->text().toStdString());
    return out;
}

// The lines of [name] in the settings file, up to the next section.
std::string DialogTest::Section(const std::string& name) const {
    std::string text = ReadFile(SettingsPath());
    std::size_t at = text.find("[" + name + "]\n");
    if (at == std::string::npos) return "<none>";
    // The 3 covers both brackets and the line feed: "[TERM]\n" is 4 + 3 = 7 characters.
    at += name.size() + 3;
    std::size_t end = text.find("\n[", at);
    // The + 1 keeps the line feed of the section's last line, so tests can search for whole lines
    // such as "Baud=1200\n".
    return text.substr(at, end == std::string::npos ? std::string::npos : end + 1 - at);
}
