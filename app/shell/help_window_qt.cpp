/*
 * Finds help topics as HTML files under the program directory, shows them in a single browser
 * window and builds the modal About box. The contents and keyword requests both end in
 * ShowHelpTopic, which settles on an existing file before it makes or reuses the window. The
 * window deletes itself when closed, and the shared pointer to it then turns null, which the query
 * functions read as no window.
 */
#include "app/shell/help_window.h"

#include "app/session/commands.h"
#include "app/session/session.h"
#include "app/ui/dialog_run.h"
#include "platform/paths.h"
#include "video/context.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include <cctype>

#ifndef KELVANE_VERSION
#define KELVANE_VERSION "0"
#endif

namespace {

// QPointer clears itself when the widget is destroyed, so the next request after a close builds a
// new browser instead of using a dangling pointer.
QPointer<QTextBrowser>& helpWindow() {
    static QPointer<QTextBrowser> w;
    return w;
}

QTextBrowser* ensureWindow() {
    if (helpWindow()) return helpWindow();
    auto* w = new QTextBrowser;
    w->setObjectName("KelvaneHelp");
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->setOpenExternalLinks(false);
    w->setOpenLinks(true);
    w->resize(640, 520);
    // Runs for requests and for followed links alike, so the title follows the page. Naming w as
    // the context ends the connection with the widget.
    QObject::connect(w, &QTextBrowser::sourceChanged, w, [w] {
        QString title = w->documentTitle();
        w->setWindowTitle(title.isEmpty() ? "Kelvane Help" : "Kelvane Help - " + title);
    });
    helpWindow() = w;
    return w;
}

std::string helpDirectory(const TerminalContext* ctx) {
    // Without a session, or with an empty programDir in it, the directory comes from
    // ProgramDirectory().
    const char* dir = ctx && ctx->session ? ctx->session->programDir : "";
    return ShippedFilesDirectory(dir[0] ? dir : ProgramDirectory()) + "help";
}

} // namespace

std::string HelpTopicFile(const std::string& keyword) {
    std::string name;
    bool dash = false;
    // A separator is only remembered here and written before the next letter or digit, so none
    // leads or trails: " Key  Map!" gives "key-map.html".
    for (unsigned char c : keyword) {
        if (std::isalnum(c)) {
            if (dash && !name.empty()) name += '-';
            name += char(std::tolower(c));
            dash = false;
        } else {
            dash = true;
        }
        if (name.size() > 64) break; // keywords are short; names stay short
    }
    return name.empty() ? "index.html" : name + ".html";
}

int ShowHelpTopic(TerminalContext* ctx, const std::string& topic) {
    std::string dir = helpDirectory(ctx);
    std::string path = JoinPath(dir, topic);
    if (!QFileInfo(QString::fromLocal8Bit(path.c_str())).isFile())
        path = JoinPath(dir, "index.html");
    QString file = QString::fromLocal8Bit(path.c_str());
    // When the index is missing too, this returns before ensureWindow, so no empty window appears.
    if (!QFileInfo(file).isFile()) return 0;
    QTextBrowser* w = ensureWindow();
    w->setSearchPaths({QString::fromLocal8Bit(dir.c_str())});
    w->setSource(QUrl::fromLocalFile(file));
    w->show();
    w->raise();
    w->activateWindow();
    return 1;
}

int ShowHelpContents(TerminalContext* ctx) {
    return ShowHelpTopic(ctx, "index.html");
}

int ShowHelpKeyword(TerminalContext* ctx, LPARAM keyword) {
    // Only our own keywords are looked at: a command from another program
    // carries a number that must not be read as a pointer.
    for (const char* known : {kHelpDirectoryMaintenance, kHelpDesktop})
        if (keyword == LPARAM(known)) return ShowHelpTopic(ctx, HelpTopicFile(known));
    return ShowHelpContents(ctx);
}

std::string HelpWindowPage() {
    if (!helpWindow()) return std::string();
    return QFileInfo(helpWindow()->source().toLocalFile()).fileName().toStdString();
}

bool HelpWindowVisible() {
    return helpWindow() && helpWindow()->isVisible();
}

void CloseHelpWindow() {
    if (helpWindow()) helpWindow()->close();
}

int AboutBox(HWND owner) {
    auto* d = new QDialog;
    d->setObjectName("ABOUT");
    d->setWindowTitle("About Kelvane");
    auto* text = new QLabel(d);
    text->setObjectName("version");
    text->setTextFormat(Qt::RichText);
    // QT_VERSION_STR is the Qt version compiled against, which can differ from the library loaded
    // at run time.
    text->setText(QString("<h2>Kelvane %1</h2>"
                          "<p>An interactive terminal client: telnet and serial hosts "
                          "in ANSI, VT52, VT100, VT220, VT320 and more.</p>"
                          "<p>Built with Qt %2.</p>")
                      .arg(KELVANE_VERSION, QT_VERSION_STR));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, d);
    buttons->button(QDialogButtonBox::Ok)->setObjectName("1");
    QObject::connect(buttons, &QDialogButtonBox::accepted, d, [d] { d->done(1); });
    auto* layout = new QVBoxLayout(d);
    layout->addWidget(text);
    layout->addWidget(buttons);
    return RunAndDeleteDialog(owner, d);
}
