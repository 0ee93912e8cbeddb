// Stand-ins of the reply dialog and the file chooser, with plain Qt dialogs
// until the shell's own land.
#include "app/keyboard/pending.h"
#include "app/shell/session.h"

#include <QFileDialog>
#include <QInputDialog>
#include <cstdio>

int ReplyDialog(HWND, SessionRecord* s) {
    bool ok = false;
    QString answer =
        QInputDialog::getText(nullptr, "Kelvane", QString::fromLatin1(s->promptText),
                              QLineEdit::Normal, QString::fromLatin1(s->promptDefault), &ok);
    if (!ok) return 0;
    std::snprintf(s->promptAnswer, sizeof s->promptAnswer, "%s", answer.toLatin1().constData());
    return 1;
}

int ChooseFileFallback(HWND, const char* title, char* path, int size) {
    QString f = QFileDialog::getOpenFileName(nullptr, QString::fromLatin1(title),
                                             QString::fromLocal8Bit(path));
    if (f.isEmpty() || size <= 0) return 0;
    std::snprintf(path, std::size_t(size), "%s", f.toLocal8Bit().constData());
    return 1;
}
