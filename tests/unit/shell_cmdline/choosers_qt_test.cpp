// The Qt prompt itself: the edit field 784, its masked mode, OK and Cancel.
#include "app/session/choosers.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Once the dialog is up, answers it through its edit field.
void AnswerPrompt(const QString& text, bool ok, QLineEdit::EchoMode* seenMode, QString* seenText) {
    // Must be called before the dialog is run: the timer fires only once the dialog's own event
    // loop is turning. The pointers are copied into the lambda, so the caller's variables have to
    // live until the dialog closes.
    QTimer::singleShot(0, [=] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->objectName(), "GETREPLY");
        auto* edit = d->findChild<QLineEdit*>("784");
        ASSERT_NE(edit, nullptr);
        *seenMode = edit->echoMode();
        *seenText = edit->text();
        EXPECT_EQ(edit->maxLength(), 255);
        // The mode and the initial text were read above, before this overwrites the field.
        edit->setText(text);
        ok ? d->accept() : d->reject();
    });
}

TEST(PromptDialog, ShowsTheInitialTextAndReturnsTheAnswer) {
    ChooserRequest r{
        ChooserRequest::Prompt, "Enter URL", "start here", "", 0, false, false, false, false};
    QLineEdit::EchoMode mode;
    QString initial;
    AnswerPrompt("http://x.example", true, &mode, &initial);
    std::string answer;
    ASSERT_TRUE(RunChooserDialog(&r, &answer));
    EXPECT_EQ(answer, "http://x.example");
    EXPECT_EQ(initial, "start here");
    EXPECT_EQ(mode, QLineEdit::Normal);
}

TEST(PromptDialog, MaskedEntryHidesWhatIsTypedAndCancelAnswersNothing) {
    // The first flag after the 0 asks for masked entry; the other test passes false there and gets
    // the normal mode.
    ChooserRequest r{ChooserRequest::Prompt, "Pass", "", "", 0, true, false, false, false};
    QLineEdit::EchoMode mode;
    QString initial;
    AnswerPrompt("secret", false, &mode, &initial);
    std::string answer;
    EXPECT_FALSE(RunChooserDialog(&r, &answer));
    // The field held "secret" when the dialog was rejected, and none of it may reach the answer.
    EXPECT_EQ(answer, "");
    EXPECT_EQ(mode, QLineEdit::Password);
}

} // namespace
