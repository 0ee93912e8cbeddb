// winkey: the one-time password calculator. The challenge comes as the
// argument or pasted into the list; the secret is typed into a masked
// field, used once and wiped; the response is put on the clipboard when the
// window closes. With --secret-stdin the secret is read from the first line
// of standard input and the response printed (no window).
#include "winkey_window.h"

#include <QApplication>
#include <QDialog>

#include <openssl/crypto.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

namespace {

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
    QDialog* window = CreateWinkeyWindow(QString::fromStdString(challenge));
    window->exec();
    WinkeyFinish(window);
    app.processEvents();
    delete window;
    return 0;
}
