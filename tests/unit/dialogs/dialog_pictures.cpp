// Not a test: opens the phone directory and the Global Settings sheet on a
// sample settings file and saves a picture of each, for people to look at.
//   dialog_pictures DIR   (writes DIR/phone-directory.png, DIR/global-settings.png)
#include "app/settings/dialogs/settings_dialogs.h"
#include "app/shell/mainwnd.h"
#include "app/ui/dialog_run.h"
#include "platform/msgbox.h"
#include "platform/window.h"

#include <QApplication>
#include <QDialog>
#include <QPixmap>
#include <QTabWidget>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

// Takes three pictures of two dialogs, the settings sheet being shot on two of its tabs. Returns 2
// without a directory argument, and 1 when the temporary directory or the window cannot be made.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) return 2;
    std::string out = argv[1];
    // mkdtemp writes the final name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/kelvane-pictures-XXXXXX";
    if (!mkdtemp(tmpl)) return 1;
    // Set before the window is created, so that it starts on the sample file and not on the user's
    // own settings.
    setenv("KELVANE_WINDOWS_DIR", tmpl, 1);
    std::ofstream(std::string(tmpl) + "/kelvane.ini")
        << "[TERM]\nModemSetup=ATZ\nHOST=Bulletin Board\n[Phone Directory]\n"
           "[Bulletin Board]\nPhone=bbs.example.org\nnetwork=2\nemulation=1\nTELNETPORT=2323\n"
           "[Campus Unix]\nPhone=10.1.2.3\nnetwork=2\nemulation=13\n"
           "[Library Dial-up]\nPhone=555-0142\nnetwork=1\nBaud=19200\nParity=0\nByteSize=8\n"
           "[Modem Test]\nnetwork=1\n[KEYS-VT220]\n112=^[OP\n";
    // Answers each message box with OK, as nobody is there to click.
    SetMessageBoxHook([](const MessageBoxRecord&) { return IDOK; });
    RegisterMainWindowClass();
    MainWindowParams params{SW_HIDE, false};
    HWND hwnd = CreateMainWindow(params);
    TerminalContext* ctx = hwnd ? MainContext(hwnd) : nullptr;
    if (!ctx) return 1;
    auto shoot = [&](QDialog* d, const std::string& name) {
        PaintFieldsGrey(d);
        d->show();
        // Twenty rounds of 10 ms give layout and paint events about 200 ms to settle before the
        // grab.
        for (int i = 0; i < 20; ++i) {
            app.processEvents();
            usleep(10000);
        }
        d->grab().save(QString::fromStdString(out + "/" + name));
        d->hide();
    };
    QDialog* phone = CreatePhoneDirectoryDialog(hwnd, ctx);
    shoot(phone, "phone-directory.png");
    QDialog* sheet = CreateGlobalSettingsDialog(hwnd, ctx);
    shoot(sheet, "global-settings.png");
    // The index counts from 0, so 4 is the fifth tab.
    sheet->findChild<QTabWidget*>()->setCurrentIndex(4);
    shoot(sheet, "global-settings-firewall.png");
    delete phone;
    delete sheet;
    std::filesystem::remove_all(tmpl);
    return 0;
}
