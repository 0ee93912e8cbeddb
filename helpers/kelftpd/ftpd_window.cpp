/*
 * Runs the FTP server as a child process and shows its state, log and account form in one window.
 * CreateFtpdWindow must come first, since nearly everything here works on the single server object
 * it makes; then StartFtpdServer launches the child or FailFtpdServer shows why it cannot run. The
 * account reaches the child through its standard input, and the lines it prints come back through
 * readOutput and readLog into the title, the state label and the log. Apply stops the child and
 * starts it again with the new account. DestroyFtpdWindow ends it all.
 */
#include "ftpd_window.h"

#include "platform/windir.h"
#include "platform/window.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QWidget>

#include <csignal>
#include <cstdio>
#include <string>
#include <strings.h>
#include <sys/prctl.h>

namespace {

// Limits each single wait on the child: starting, taking the account, ending, and dying after a
// kill.
constexpr int kStopWaitMs = 3000;

// The widgets belong to the window and die with it. The pointers are null until buildWindow fills
// them, which is why say and setState test theirs.
struct Controls {
    QLabel* state = nullptr;
    QRadioButton* anonymous = nullptr;
    QRadioButton* named = nullptr;
    QLineEdit* user = nullptr;
    QLineEdit* password = nullptr;
    QCheckBox* uploads = nullptr;
    QPushButton* apply = nullptr;
    QPlainTextEdit* log = nullptr;
};

struct Server {
    HWND hwnd = nullptr;
    FtpdConfig config;
    Controls ui;
    QProcess child;
    std::string script;
    std::string pendingAccount; // written once the child runs, then wiped
    // Set once registration has succeeded.
    bool registered = false;
    // True only inside stopChild, so that finished can tell a requested stop from a server that
    // ended by itself.
    bool stopping = false;
};
Server* server = nullptr;
QWidget* shown = nullptr;

void wipe(std::string* secret) {
    // clear() alone would leave the characters in memory, and the compiler may drop an ordinary
    // memset before it.
    if (!secret->empty()) explicit_bzero(secret->data(), secret->size());
    secret->clear();
}

void say(const std::string& text) {
    if (server->ui.log) server->ui.log->appendPlainText(QString::fromStdString(text));
    std::fprintf(stderr, "kelftpd: %s\n", text.c_str());
}

void setState(const std::string& state) {
    std::string title = "Kelvane FTP server - " + state;
    SetWindowText(server->hwnd, title.c_str());
    if (QWidget* w = server->ui.log ? server->ui.log->window() : nullptr)
        w->setWindowTitle(QString::fromStdString(title));
    if (server->ui.state) server->ui.state->setText(QString::fromStdString(state));
}

// Called at every first outcome, good or bad, so the window is registered only when there is a
// state to show. A failed attempt leaves the flag false and the next outcome tries again.
void registerOnce() {
    if (server->registered) return;
    server->registered = RegisterTopLevelWindow(server->hwnd);
}

std::string who() {
    const FtpdConfig& c = server->config;
    if (c.user.empty()) return "anonymous, read-only";
    return "user " + c.user + (c.uploads ? ", uploads allowed" : ", read-only");
}

void stopChild() {
    QProcess& p = server->child;
    if (p.state() == QProcess::NotRunning) return;
    // waitForFinished delivers the finished signal from inside the wait, so the flag must be up
    // before it and down only afterwards.
    server->stopping = true;
    p.closeWriteChannel();
    p.terminate();
    // A child that ignores the terminate request is killed. With both waits used up this blocks
    // the window for about six seconds.
    if (!p.waitForFinished(kStopWaitMs)) p.kill(), p.waitForFinished(kStopWaitMs);
    server->stopping = false;
}

void readOutput() {
    QProcess& p = server->child;
    // An incomplete line stays in the buffer until the rest of it arrives.
    while (p.canReadLine()) {
        std::string line = p.readLine(512).trimmed().toStdString();
        if (line.rfind("listening ", 0) == 0) {
            std::string where = line.substr(10);
            size_t blank = where.find(' ');
            if (blank != std::string::npos) where[blank] = ':';
            say("Serving " + server->config.root + " on " + where + " (" + who() + ")");
            setState(where + ", " + who());
            registerOnce();
        } else if (line.rfind("failed ", 0) == 0) {
            say("The server could not start: " + line.substr(7));
            setState("failed (" + line.substr(7) + ")");
            registerOnce();
        }
    }
}

void readLog() {
    QByteArray bytes = server->child.readAllStandardError();
    for (const QByteArray& line : bytes.split('\n')) {
        QByteArray text = line.trimmed();
        // Empty lines are dropped and long ones cut to 400 bytes.
        if (!text.isEmpty()) say(text.left(400).toStdString());
    }
}

void finished(int code, QProcess::ExitStatus) {
    // Both pipes are emptied first, so the child's last words stand in the log before the line
    // saying that it ended.
    readOutput();
    readLog();
    // After a requested stop there is nothing to report: either a new start sets the state or the
    // window is going away.
    if (server->stopping) return;
    say("The server ended (code " + std::to_string(code) + ")");
    setState("stopped");
    registerOnce();
}

// Expects pendingAccount to be filled and no child to be running, as one QProcess serves every
// start.
void startChild() {
    QProcess& p = server->child;
    std::vector<std::string> argv = FtpServerArguments(server->config, server->script);
    QStringList rest;
    for (size_t i = 1; i < argv.size(); ++i)
        rest << QString::fromStdString(argv[i]);
    p.setProgram(QString::fromStdString(argv[0]));
    p.setArguments(rest);
    setState("starting");
    p.start();
    if (!p.waitForStarted(kStopWaitMs)) {
        // The password is not kept for a later try; Apply builds a new account line.
        wipe(&server->pendingAccount);
        say("The server could not be started: " + p.errorString().toStdString());
        setState("failed (python3 with pyftpdlib is needed)");
        registerOnce();
        return;
    }
    p.write(server->pendingAccount.data(), qint64(server->pendingAccount.size()));
    // Pushes the account into the pipe now instead of waiting for the event loop. The pipe stays
    // open afterwards; stopChild closes it.
    p.waitForBytesWritten(kStopWaitMs);
    wipe(&server->pendingAccount);
}

// Takes the account from the window: the password leaves the field at once
// and is kept only until the server has read it.
void applyAccount() {
    Controls& ui = server->ui;
    std::string user, password;
    if (ui.named->isChecked()) {
        user = ui.user->text().trimmed().toStdString();
        QByteArray typed = ui.password->text().toUtf8();
        password.assign(typed.constData(), size_t(typed.size()));
        typed.fill('\0');
        // Cleared before the check, so after a refusal the password has to be typed again.
        ui.password->clear();
        if (!FtpUserNameValid(user) || password.empty()) {
            wipe(&password);
            say("A user needs a name (no blanks) and a password.");
            // Returning here leaves a running server as it is, with its old account.
            return;
        }
    }
    server->config.user = user;
    // The anonymous choice leaves user empty, which turns uploads off even with the box ticked.
    server->config.uploads = !user.empty() && ui.uploads->isChecked();
    server->pendingAccount = FtpAccountLine(user, password, server->config.uploads);
    wipe(&password);
    // The old child has to be gone first: it holds the port, and its QProcess is used again.
    stopChild();
    startChild();
}

QWidget* buildWindow() {
    auto* window = new QWidget;
    auto* layout = new QVBoxLayout(window);
    Controls& ui = server->ui;
    ui.state = new QLabel;
    auto* served = new QLabel(QString::fromStdString("Serving " + server->config.root));
    ui.anonymous = new QRadioButton("Anonymous, read-only");
    ui.named = new QRadioButton("User with a password");
    ui.user = new QLineEdit(QString::fromStdString(server->config.user));
    ui.user->setMaxLength(64);
    ui.password = new QLineEdit;
    ui.password->setEchoMode(QLineEdit::Password);
    ui.password->setMaxLength(128);
    ui.uploads = new QCheckBox("Allow uploads");
    ui.uploads->setChecked(server->config.uploads);
    ui.apply = new QPushButton("&Apply");
    ui.log = new QPlainTextEdit;
    ui.log->setReadOnly(true);
    // Past 2000 lines the oldest are dropped, so a long run does not grow the log without end.
    ui.log->setMaximumBlockCount(2000);
    for (QObject* o : std::initializer_list<QObject*>{ui.anonymous, ui.named, ui.user, ui.password,
                                                      ui.uploads, ui.apply, ui.log})
        o->setParent(window);
    ui.anonymous->setObjectName("anonymous");
    ui.named->setObjectName("named");
    ui.user->setObjectName("user");
    ui.password->setObjectName("password");
    ui.uploads->setObjectName("uploads");
    ui.apply->setObjectName("apply");
    (server->config.user.empty() ? ui.anonymous : ui.named)->setChecked(true);
    auto* form = new QFormLayout;
    form->addRow("User:", ui.user);
    form->addRow("Password:", ui.password);
    layout->addWidget(served);
    layout->addWidget(ui.state);
    layout->addWidget(ui.anonymous);
    layout->addWidget(ui.named);
    layout->addLayout(form);
    layout->addWidget(ui.uploads);
    layout->addWidget(ui.apply);
    layout->addWidget(ui.log);
    QObject::connect(ui.apply, &QPushButton::clicked, [] { applyAccount(); });
    window->resize(560, 360);
    return window;
}

} // namespace

QWidget* CreateFtpdWindow(HWND hwnd, const FtpdConfig& config, const std::string& script) {
    // Set before buildWindow, which reads the config from it and stores its controls there. Only
    // one server exists at a time, so DestroyFtpdWindow must run before another is created. The
    // returned widget stays owned here and is not for the caller to delete.
    server = new Server;
    server->hwnd = hwnd;
    server->config = config;
    server->script = script;
    shown = buildWindow();
    QProcess& child = server->child;
    // The server goes when we go, however we go.
    child.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
    // Connected before any start, so the child's first line is not missed.
    QObject::connect(&child, &QProcess::readyReadStandardOutput, [] { readOutput(); });
    QObject::connect(&child, &QProcess::readyReadStandardError, [] { readLog(); });
    QObject::connect(&child, &QProcess::finished, finished);
    return shown;
}

void StartFtpdServer(std::string* password) {
    FtpdConfig& c = server->config;
    if (!c.user.empty() && password->empty()) {
        // A user without a password serves nobody: anonymous until one is set.
        say("Type the password of " + c.user + " and Apply.");
        // The name field keeps the name, so the user has only to choose the named login and type
        // the password.
        c.user.clear();
        server->ui.anonymous->setChecked(true);
    }
    server->pendingAccount = FtpAccountLine(c.user, *password, c.uploads);
    // The caller's copy is emptied here; from now on the password exists in pendingAccount until
    // startChild has written it.
    wipe(password);
    startChild();
}

// For a problem found before any child was started; the window still appears, with the reason in
// its title and log.
void FailFtpdServer(const std::string& problem) {
    say(problem);
    setState("failed (" + problem + ")");
    registerOnce();
}

void StopFtpdServer() {
    // The test allows a call before the window was created or after it was destroyed.
    if (server) stopChild();
}

void DestroyFtpdWindow() {
    // The child must end while the window still exists, because its last output is written to the
    // log widget. Deleting the window then leaves the control pointers in server dangling, so
    // nothing may report between the two deletes. A second call finds only null pointers and does
    // nothing.
    StopFtpdServer();
    delete shown;
    shown = nullptr;
    delete server;
    server = nullptr;
}
