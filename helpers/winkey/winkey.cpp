// winkey: the one-time password calculator. The challenge comes as the
// argument or pasted into the list (control 1000); the secret is typed into
// a masked field, used once and wiped; the response is put on the clipboard
// when the window closes. With --secret-stdin the secret is read from the
// first line of standard input and the response printed (no window).
#include "otp.h"

#include <QApplication>
#include <QButtonGroup>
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

#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

namespace {

// Ctrl-V in the list adds the clipboard's text as a challenge.
class ChallengeList : public QListWidget {
  public:
    using QListWidget::QListWidget;

  protected:
    void keyPressEvent(QKeyEvent* e) override {
        if (e->matches(QKeySequence::Paste) ||
            (e->key() == Qt::Key_V && e->modifiers() & Qt::ControlModifier)) {
            QString text = QApplication::clipboard()->text().trimmed().left(64);
            if (!text.isEmpty()) {
                addItem(text);
                setCurrentRow(count() - 1);
            }
            return;
        }
        QListWidget::keyPressEvent(e);
    }
};

// The response for a challenge text, or an explanation starting with '!'.
std::string respond(const std::string& challengeText, std::string* secret, bool hex) {
    OtpChallenge c;
    std::string out;
    OtpValue value{};
    if (!OtpParseChallenge(challengeText, &c))
        out = "!Not a challenge: otp-md4, otp-md5, otp-sha1 or s/key, a number and a seed";
    else if (!OtpCompute(c, *secret, &value))
        out = "!This hash is not available";
    else
        out = hex ? OtpHex(value) : OtpSixWords(value);
    OPENSSL_cleanse(secret->data(), secret->size());
    secret->clear();
    OPENSSL_cleanse(value.data(), value.size());
    return out;
}

int runWithoutWindow(const std::string& challenge, bool hex) {
    std::string secret;
    std::getline(std::cin, secret);
    if (!secret.empty() && secret.back() == '\r') secret.pop_back();
    std::string out = respond(challenge, &secret, hex);
    if (out.empty() || out[0] == '!') {
        std::fprintf(stderr, "winkey: %s\n", out.c_str() + (out.empty() ? 0 : 1));
        return 1;
    }
    std::printf("%s\n", out.c_str());
    return 0;
}

int runWindow(QApplication& app, const QString& challenge) {
    QDialog window;
    window.setObjectName("winkey");
    window.setWindowTitle("S/Key - OTP Response");
    auto* grid = new QGridLayout(&window);
    auto* list = new ChallengeList(&window);
    list->setObjectName("1000");
    if (!challenge.isEmpty()) list->addItem(challenge);
    list->setCurrentRow(0);
    auto* secret = new QLineEdit(&window);
    secret->setObjectName("1001");
    secret->setEchoMode(QLineEdit::Password);
    secret->setMaxLength(256);
    auto* result = new QLineEdit(&window);
    result->setObjectName("1002");
    result->setReadOnly(true);
    auto* words = new QRadioButton("Six &words", &window);
    auto* hex = new QRadioButton("&Hex", &window);
    words->setChecked(true);
    auto* compute = new QPushButton("&Compute", &window);
    auto* done = new QPushButton("&OK", &window);
    compute->setDefault(true);
    grid->addWidget(new QLabel("Challenge (Ctrl-V pastes):", &window), 0, 0, 1, 2);
    grid->addWidget(list, 1, 0, 1, 2);
    grid->addWidget(new QLabel("Secret pass phrase:", &window), 2, 0);
    grid->addWidget(secret, 2, 1);
    grid->addWidget(words, 3, 0);
    grid->addWidget(hex, 3, 1);
    grid->addWidget(new QLabel("Response:", &window), 4, 0);
    grid->addWidget(result, 4, 1);
    grid->addWidget(compute, 5, 0);
    grid->addWidget(done, 5, 1);
    QObject::connect(compute, &QPushButton::clicked, &window, [=] {
        QListWidgetItem* item = list->currentItem();
        QByteArray typed = secret->text().toUtf8();
        std::string phrase(typed.constData(), size_t(typed.size()));
        OPENSSL_cleanse(typed.data(), size_t(typed.size()));
        secret->clear();
        std::string out =
            respond(item ? item->text().toStdString() : "", &phrase, hex->isChecked());
        result->setText(QString::fromStdString(out[0] == '!' ? out.substr(1) : out));
        result->setProperty("ok", out[0] != '!');
    });
    QObject::connect(done, &QPushButton::clicked, &window, &QDialog::accept);
    secret->setFocus();
    window.exec();
    // The host gets the response from the clipboard; an error text is not one.
    QString response = result->property("ok").toBool() ? result->text() : QString();
    QApplication::clipboard()->setText(response);
    app.processEvents();
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    std::string challenge;
    bool stdinSecret = false, hex = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--secret-stdin") == 0)
            stdinSecret = true;
        else if (std::strcmp(argv[i], "--hex") == 0)
            hex = true;
        else if (challenge.empty())
            challenge = std::string(argv[i]).substr(0, 64);
    }
    if (stdinSecret) return runWithoutWindow(challenge, hex);
    QApplication app(argc, argv);
    return runWindow(app, QString::fromStdString(challenge));
}
