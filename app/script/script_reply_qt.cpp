// The reply dialog the script's questions use: the question as caption,
// one line of up to 255 characters, masked when the default is "******".
#include "app/session/session.h"
#include "video/context.h"

#include <QInputDialog>
#include <QLineEdit>
#include <cstdio>
#include <cstring>

int ScriptReply(HWND, TerminalContext* ctx) {
    SessionRecord* s = ctx->session;
    bool masked = std::strcmp(s->promptDefault, "******") == 0;
    QInputDialog dialog;
    dialog.setWindowTitle(QString::fromLatin1(s->promptText));
    dialog.setLabelText(QString::fromLatin1(s->promptText));
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setTextEchoMode(masked ? QLineEdit::Password : QLineEdit::Normal);
    dialog.setTextValue(masked ? QString() : QString::fromLatin1(s->promptDefault));
    if (QLineEdit* edit = dialog.findChild<QLineEdit*>()) edit->setMaxLength(255);
    if (dialog.exec() != QDialog::Accepted) {
        s->promptAnswer[0] = 0;
        return 0;
    }
    QByteArray answer = dialog.textValue().toLatin1();
    std::snprintf(s->promptAnswer, sizeof s->promptAnswer, "%s", answer.constData());
    answer.fill(0);
    return 1;
}
