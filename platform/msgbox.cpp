/*
 * Shows a modal Qt message box for a set of flags and turns the button pressed back into an ID
 * value. MessageBox first answers by itself when the message pump was interrupted without a quit
 * pending, then hands the box to the hook if one is set, and only then builds a dialog.
 * PlatformEndModalLoops rejects open modal dialogs from outside and raises a shared counter.
 * MessageBox compares that counter before and after its wait, which is how it tells a box that was
 * ended for it from one the user answered.
 */
#include "platform/msgbox.h"

#include "platform/window.h"

#include "platform/window_internal.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

namespace {
// Built on first use, so the hook can be set during static initialization; an empty function means
// no hook.
MessageBoxHook& hook() {
    static MessageBoxHook h;
    return h;
}

QMessageBox::Icon iconOf(unsigned flags) {
    switch (flags & MB_ICONMASK) {
    case MB_ICONERROR:
        return QMessageBox::Critical;
    case MB_ICONQUESTION:
        return QMessageBox::Question;
    case MB_ICONWARNING:
        return QMessageBox::Warning;
    case MB_ICONINFORMATION:
        return QMessageBox::Information;
    }
    return QMessageBox::NoIcon;
}

void addButtons(QMessageBox& box, unsigned flags) {
    // The two masks split one value: 0x24 gives 0x04 here, Yes and No, and 0x20 in iconOf, the
    // question icon.
    switch (flags & MB_TYPEMASK) {
    case MB_OKCANCEL:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        break;
    case MB_YESNOCANCEL:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    case MB_YESNO:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    case MB_RETRYCANCEL:
        box.setStandardButtons(QMessageBox::Retry | QMessageBox::Cancel);
        break;
    default:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    }
}

int answerOf(int button) {
    switch (button) {
    case QMessageBox::Ok:
        return IDOK;
    case QMessageBox::Yes:
        return IDYES;
    case QMessageBox::No:
        return IDNO;
    case QMessageBox::Retry:
        return IDRETRY;
    // Takes the Cancel button and any result not listed above.
    default:
        return IDCANCEL;
    }
}

// What a box ended without a click answers: the choice that goes ahead
// with nothing.
int dismissedAnswer(unsigned flags) {
    switch (flags & MB_TYPEMASK) {
    case MB_OK:
        return IDOK;
    case MB_YESNO:
        return IDNO;
    default:
        return IDCANCEL;
    }
}

// Set while a modal loop runs, so a closing window can end it.
int dismissals = 0;
} // namespace

void SetMessageBoxHook(MessageBoxHook h) {
    hook() = std::move(h);
}

void PlatformEndModalLoops() {
    // Without a QApplication no widgets can exist, so there is nothing to end.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(w);
        if (!dialog || !dialog->isVisible() || !dialog->isModal()) continue;
        // A counter rather than a flag, so nested boxes each compare with their own starting value
        // and none has to reset it. reject() only asks the dialog's loop to end; exec() returns
        // later.
        ++dismissals;
        dialog->reject();
    }
}

int MessageBox(HWND owner, const char* text, const char* caption, unsigned flags) {
    MessageBoxRecord rec{owner, text ? text : "", caption ? caption : "", flags};
    // A window closing under this wait: nothing more is asked.
    if (PumpInterrupted() && !QuitPending()) return dismissedAnswer(flags);
    // Comes before the QApplication test, so a hook also works in a program without a GUI.
    if (hook()) return hook()(rec);
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return IDCANCEL;
    // On the heap and watched: the owner's widget may be deleted while the
    // box runs, and takes its children along.
    QPointer<QMessageBox> box = new QMessageBox(
        iconOf(flags), QString::fromLocal8Bit(rec.caption.c_str()),
        QString::fromLocal8Bit(rec.text.c_str()), QMessageBox::NoButton, WindowWidget(owner));
    addButtons(*box, flags);
    box->setModal(true);
    int before = dismissals;
    int button = box->exec();
    // Must be tested before the delete, which clears the QPointer too. A box that went away with
    // its owner counts as dismissed, and deleting the null pointer then does nothing.
    bool dismissed = dismissals != before || !box;
    delete box.data();
    return dismissed ? dismissedAnswer(flags) : answerOf(button);
}
