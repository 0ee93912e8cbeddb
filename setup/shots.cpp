// setup-shots DIST OUTDIR: pictures of the setup for the documentation, made
// on a real X display: the backdrop with the start dialog, the install
// dialog, and the copy window part-way through. The dialogs are the setup's
// own; each is photographed while it is open and then closed.
#include "platform/paths.h"
#include "setup/backdrop.h"
#include "setup/copy_window.h"
#include "setup/dialogs.h"
#include "setup/setup_inf.h"
#include "setup/target.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QScreen>
#include <QTimer>

#include <cstdio>
#include <string>

namespace {

// Lets the display settle, then saves the whole screen.
bool shoot(const QString& file) {
    QElapsedTimer wait;
    wait.start();
    while (wait.elapsed() < 700)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0);
    bool ok = shot.save(file);
    std::printf("%s %s\n", ok ? "wrote" : "could not write", qPrintable(file));
    return ok;
}

// Photographs the next modal dialog once it is open and presses button.
void shootDialog(const QString& file, const char* button) {
    QTimer::singleShot(50, [file, button] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!d) return shootDialog(file, button);
        shoot(file);
        if (auto* b = d->findChild<QAbstractButton*>(button))
            b->click();
        else
            d->reject();
    });
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: setup-shots DIST OUTDIR\n");
        return 2;
    }
    std::string dist = WithTrailingSeparator(argv[1]);
    QString out = QString::fromLocal8Bit(argv[2]) + "/";
    SetupInfo info{};
    ReadSetupInfo((dist + "setup.inf").c_str(), &info);
    Backdrop backdrop(QString::fromLocal8Bit(info.windowTitle), (dist + "setup.bmp").c_str());
    backdrop.showFullScreen();

    shootDialog(out + "setup-start.png", "1");
    RunStartupDialog(&backdrop, QString::fromLocal8Bit(info.version),
                     QString::fromLocal8Bit(info.caption));

    InstallDialog install(
        &backdrop, QString::fromLocal8Bit(ProposedDirectory("/home/user", info.directoryPrompt)));
    shootDialog(out + "setup-install.png", "2");
    install.exec();

    CopyWindow copy(QString::fromLocal8Bit(info.headerText), 100);
    copy.show();
    copy.setCopied(45);
    return shoot(out + "setup-copy.png") ? 0 : 1;
}
