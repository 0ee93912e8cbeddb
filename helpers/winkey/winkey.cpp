// winkey: the one-time password calculator. The challenge comes as the
// argument or pasted into the list; the secret is typed into a masked
// field, used once and wiped; the response is put on the clipboard when the
// window closes. With --secret-stdin the secret is read from the first line
// of standard input and the response printed (no window).
#include "winkey_window.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QEventLoop>
#include <QTimer>

#include <openssl/crypto.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

namespace {

constexpr int kLingerMs = 2500;

int runWithoutWindow(const std::string& challenge, bool hex) {
    std::string secret;
    std::getline(std::cin, secret);
    if (!secret.empty() && secret.back() == '\r') secret.pop_back();
    std::string out = WinkeyRespond(challenge, &secret, hex);
    if (out.empty() || out[0] == '!') {
        std::fprintf(stderr, "winkey: %s\n", out.c_str() + (out.empty() ? 0 : 1));
        return 1;
    }
    std::printf("%s\n", out.c_str());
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
    QString first = QString::fromStdString(challenge);
    // Started without one, the challenge the caller left on the clipboard.
    if (first.isEmpty()) first = QApplication::clipboard()->text().trimmed().left(64);
    QDialog* window = CreateWinkeyWindow(first);
    window->exec();
    WinkeyFinish(window);
    // An X11 clipboard ends with its owner: stay a moment, hidden, so the
    // caller (which looks every second) can take the response.
    QEventLoop linger;
    QTimer::singleShot(kLingerMs, &linger, &QEventLoop::quit);
    linger.exec();
    delete window;
    return 0;
}
