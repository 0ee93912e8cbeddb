/*
 * Builds the calculator's dialog and turns a challenge and secret into a response. The Compute
 * handler passes the selected challenge and typed secret to WinkeyRespond, then leaves the text
 * and an "ok" property on the result field. WinkeyFinish finds that field by its object name once
 * the dialog has closed and fills the clipboard from it. WinkeyRespond needs no widgets and marks
 * an error with a leading '!'.
 */
#include "winkey_window.h"

#include "otp.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include <openssl/crypto.h>

namespace {

// Ctrl-V in the list adds the clipboard's text as a challenge.
class ChallengeList : public QListWidget {
  public:
    using QListWidget::QListWidget;

  protected:
    void keyPressEvent(QKeyEvent* e) override {
        if (e->matches(QKeySequence::Paste) ||
            (e->key() == Qt::Key_V && (e->modifiers() & Qt::ControlModifier))) {
            QString text = QApplication::clipboard()->text().trimmed().left(64);
            if (!text.isEmpty()) {
                addItem(text);
                // The pasted challenge becomes the current row, which is the one Compute uses.
                setCurrentRow(count() - 1);
            }
            return;
        }
        QListWidget::keyPressEvent(e);
    }
};

} // namespace

// Uses up the secret: *secret is empty on return whether or not a response came out. A real
// response starts with a hex digit or a dictionary word, so '!' stays free to mark errors.
std::string WinkeyRespond(const std::string& challengeText, std::string* secret, bool hex) {
    OtpChallenge c;
    std::string out;
    OtpValue value{};
    if (!OtpParseChallenge(challengeText, &c))
        out = "!Not a challenge: otp-md4, otp-md5, otp-sha1 or s/key, a number and a seed";
    else if (!OtpCompute(c, *secret, &value))
        out = "!This hash is not available";
    else
        out = hex ? OtpHex(value) : OtpSixWords(value);
    // Wiped before clear(), which only resets the length and may leave the characters in the
    // buffer.
    OPENSSL_cleanse(secret->data(), secret->size());
    secret->clear();
    OPENSSL_cleanse(value.data(), value.size());
    return out;
}

QDialog* CreateWinkeyWindow(const QString& challenge) {
    auto* window = new QDialog;
    window->setObjectName("winkey");
    window->setWindowTitle("S/Key - OTP Response");
    auto* grid = new QGridLayout(window);
    auto* list = new ChallengeList(window);
    list->setObjectName("1000");
    if (!challenge.isEmpty()) list->addItem(challenge);
    // Does nothing on an empty list; the handler below then sees a null item and passes an empty
    // challenge, which is answered with an error text.
    list->setCurrentRow(0);
    auto* secret = new QLineEdit(window);
    secret->setObjectName("1001");
    secret->setEchoMode(QLineEdit::Password);
    secret->setMaxLength(256);
    auto* result = new QLineEdit(window);
    result->setObjectName("1002");
    result->setReadOnly(true);
    auto* words = new QRadioButton("Six &words", window);
    words->setObjectName("1003");
    auto* hex = new QRadioButton("&Hex", window);
    hex->setObjectName("1004");
    // Radio buttons with the same parent exclude each other, so the handler needs to ask only hex.
    words->setChecked(true);
    auto* compute = new QPushButton("&Compute", window);
    compute->setObjectName("1005");
    auto* done = new QPushButton("&OK", window);
    done->setObjectName("1");
    // Enter in the secret field then computes instead of closing the dialog.
    compute->setDefault(true);
    grid->addWidget(new QLabel("Challenge (Ctrl-V pastes):", window), 0, 0, 1, 2);
    grid->addWidget(list, 1, 0, 1, 2);
    grid->addWidget(new QLabel("Secret pass phrase:", window), 2, 0);
    grid->addWidget(secret, 2, 1);
    grid->addWidget(words, 3, 0);
    grid->addWidget(hex, 3, 1);
    grid->addWidget(new QLabel("Response:", window), 4, 0);
    grid->addWidget(result, 4, 1);
    grid->addWidget(compute, 5, 0);
    grid->addWidget(done, 5, 1);
    QObject::connect(compute, &QPushButton::clicked, window, [=] {
        QListWidgetItem* item = list->currentItem();
        QByteArray typed = secret->text().toUtf8();
        std::string phrase(typed.constData(), size_t(typed.size()));
        // The byte copy and the field are emptied before the hashing starts; phrase is wiped
        // inside WinkeyRespond.
        OPENSSL_cleanse(typed.data(), size_t(typed.size()));
        secret->clear();
        std::string out =
            WinkeyRespond(item ? item->text().toStdString() : "", &phrase, hex->isChecked());
        bool ok = !out.empty() && out[0] != '!';
        result->setText(QString::fromStdString(ok ? out : out.substr(out.empty() ? 0 : 1)));
        // Tells WinkeyFinish whether the shown text is a response, since the '!' has been stripped
        // by now.
        result->setProperty("ok", ok);
    });
    QObject::connect(done, &QPushButton::clicked, window, &QDialog::accept);
    secret->setFocus();
    return window;
}

void WinkeyFinish(QDialog* window) {
    // The host gets the response from the clipboard; an error text is not one.
    auto* result = window->findChild<QLineEdit*>("1002");
    // The property is unset until Compute has run, and an unset one reads as false.
    QString response = result && result->property("ok").toBool() ? result->text() : QString();
    // Set even when empty, so a challenge still on the clipboard cannot be taken for the response.
    QApplication::clipboard()->setText(response);
}
