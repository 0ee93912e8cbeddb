#include "platform/msgbox.h"

#include "platform/window.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace {
MessageBoxHook& hook() {
    static MessageBoxHook h;
    return h;
}

QMessageBox::Icon iconOf(unsigned flags) {
    switch (flags & MB_ICONMASK) {
    case MB_ICONERROR: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONWARNING: return QMessageBox::Warning;
    case MB_ICONINFORMATION: return QMessageBox::Information;
    }
    return QMessageBox::NoIcon;
}

void addButtons(QMessageBox& box, unsigned flags) {
    switch (flags & MB_TYPEMASK) {
    case MB_OKCANCEL: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case MB_YESNOCANCEL:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    case MB_YESNO: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    case MB_RETRYCANCEL: box.setStandardButtons(QMessageBox::Retry | QMessageBox::Cancel); break;
    default: box.setStandardButtons(QMessageBox::Ok); break;
    }
}

int answerOf(int button) {
    switch (button) {
    case QMessageBox::Ok: return IDOK;
    case QMessageBox::Yes: return IDYES;
    case QMessageBox::No: return IDNO;
    case QMessageBox::Retry: return IDRETRY;
    default: return IDCANCEL;
    }
}
} // namespace

void SetMessageBoxHook(MessageBoxHook h) { hook() = std::move(h); }

int MessageBox(HWND owner, const char* text, const char* caption, unsigned flags) {
    MessageBoxRecord rec{owner, text ? text : "", caption ? caption : "", flags};
    if (hook()) return hook()(rec);
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return IDCANCEL;
    QMessageBox box(iconOf(flags), QString::fromLocal8Bit(rec.caption.c_str()),
                    QString::fromLocal8Bit(rec.text.c_str()), QMessageBox::NoButton, WindowWidget(owner));
    addButtons(box, flags);
    return answerOf(box.exec());
}
