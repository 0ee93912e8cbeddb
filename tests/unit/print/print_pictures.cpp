// Not a test: saves pictures of the SmartPrint dialog and the Printing page
// of the Global Settings sheet, and prints a sample page on the default
// printer (the private print server of tests/peers/ when CUPS_SERVER names
// it), for people to look at.
//   print_pictures DIR   (writes DIR/smartprint-dialog.png, DIR/printing-page.png)
#include "app/print/print.h"
#include "app/session/session_control.h"
#include "app/settings/dialogs/settings_dialogs.h"
#include "app/shell/mainwnd.h"
#include "app/ui/dialog_run.h"
#include "libs/zelprint/zelprint.h"
#include "platform/msgbox.h"
#include "platform/window.h"
#include "video/context.h"

#include <QApplication>
#include <QDialog>
#include <QPixmap>
#include <QTabWidget>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// Runs the event loop for about 200 ms, 20 rounds of 10 ms, so that layout and painting queued by
// show() are done before a picture is taken.
void settle(QApplication& app) {
    for (int i = 0; i < 20; ++i) {
        app.processEvents();
        usleep(10000);
    }
}

// Returns without output if no printer can be set up. The calls depend on their order: the layout
// and paragraph come before the text, and DonePrinting closes the job. The fixed-width font keeps
// the columns aligned.
void samplePage() {
    if (!InitializePrinter(nullptr)) return;
    PageLayoutSetup(50, 75, 50, 50);
    StartParagraph("DejaVu Sans Mono", 10, 0);
    for (const char* line :
         {"ACME Hosting - monthly statement", "", "Account   4471-0032        Period  11/2026", "",
          "  Date      Item                         Amount",
          "  --------  ---------------------  --------",
          "  11/02     Shell account                   9.00",
          "  11/14     Extra disk, 10 GB               2.50",
          "  11/30     Dial-up minutes (212)           4.24", "",
          "                                 Total     15.74"})
        ParagraphText(line);
    FinishParagraph();
    DonePrinting();
}

} // namespace

// Returns 2 without an output directory and 1 if the set-up fails. QApplication comes first
// because it removes its own options from argc and argv.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) return 2;
    std::string out = argv[1];
    char tmpl[] = "/tmp/kelvane-pictures-XXXXXX";
    // mkdtemp replaces the X characters in place, so tmpl must be a writable array.
    if (!mkdtemp(tmpl)) return 1;
    std::string dir = tmpl;
    // Set before the window is created, so that the program works in this directory and not in the
    // user's own.
    setenv("KELVANE_WINDOWS_DIR", tmpl, 1);
    setenv("TMPDIR", tmpl, 1);
    std::ofstream(dir + "/kelvane.ini")
        << "[TERM]\nModemSetup=ATZ\nTPOPTIONS="
        << (PRINT_SMARTPRINT | PRINT_WINDOWS_PRINTER | PRINT_DELETE_AFTER)
        << "\nUSERPRINTFILE=" << dir << "/print.txt\nUSERPRINTFILE_TYPE=1\nEDITOR=/usr/bin/vi\n"
        << "HOST=Campus Unix\n[Campus Unix]\nPhone=10.1.2.3\nnetwork=2\nemulation=13\n";
    // Answers each message box with OK, since nobody is there to click.
    SetMessageBoxHook([](const MessageBoxRecord&) { return IDOK; });
    RegisterMainWindowClass();
    MainWindowParams params{SW_HIDE, false};
    HWND hwnd = CreateMainWindow(params);
    TerminalContext* ctx = hwnd ? MainContext(hwnd) : nullptr;
    if (!ctx) return 1;
    auto shoot = [&](QDialog* d, const std::string& name) {
        PaintFieldsGrey(d);
        d->show();
        settle(app);
        d->grab().save(QString::fromStdString(out + "/" + name));
        d->hide();
    };
    QDialog* sheet = CreateGlobalSettingsDialog(hwnd, ctx);
    // Tab pages count from 0, so this is the second one.
    sheet->findChild<QTabWidget*>()->setCurrentIndex(1);
    shoot(sheet, "printing-page.png");
    delete sheet;

    // A SmartPrint file from two host print sequences, then the dialog.
    const char host[] = "\x1b[5iInvoice 2291\r\n\x1b[4i\x1b[5iInvoice 2292\r\n\x1b[4i";
    // The length leaves out the NUL that ends the literal, which is not host data.
    ShowReceivedData(hwnd, reinterpret_cast<const unsigned char*>(host), int(sizeof host - 1));
    // Takes the picture and then closes the dialog, so that SmartPrintDialog returns without a
    // user.
    SetDialogHook([&](QDialog* d) {
        shoot(d, "smartprint-dialog.png");
        d->done(0);
    });
    SmartPrintDialog(hwnd, ctx);
    SetDialogHook(nullptr);

    if (std::getenv("CUPS_SERVER")) samplePage();
    // Also removes the SmartPrint file if it is still there.
    std::filesystem::remove_all(tmpl);
    return 0;
}
