// kelvane-ssh CONFIG-FILE: the SSH client the program starts for a host
// reached through an SSH forward. It reads the client configuration file,
// runs OpenSSH's ssh with the forward it names (an argument vector, never a
// shell), and shows in its window what happens. Its window is registered in
// the window directory once the forward listens or ssh has given up, so the
// program that started it can find it and close it.
//
// KELVANE_SSH_CONFIG names an ssh configuration file passed with -F (keys,
// known hosts, user); KELVANE_SSH_PROGRAM replaces "ssh".
#include "ssh_forward.h"

#include "platform/process.h"
#include "platform/windir.h"
#include "platform/window.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTimer>

#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/prctl.h>

namespace {

constexpr const char* kWindowClass = "KelvaneSshClient";
constexpr int kReadyWaitMs = 8000;
constexpr int kPollMs = 100;

struct Adapter {
    HWND hwnd = nullptr;
    QPlainTextEdit* view = nullptr;
    QProcess ssh;
    SshForward forward;
    bool registered = false;
    std::string lastLine;
};
Adapter* adapter = nullptr;

void say(const std::string& text) {
    if (adapter && adapter->view) adapter->view->appendPlainText(QString::fromStdString(text));
    std::fprintf(stderr, "kelvane-ssh: %s\n", text.c_str());
}

void setState(const std::string& state) {
    std::string title = "SSH forward to " + adapter->forward.host + ": " + state;
    SetWindowText(adapter->hwnd, title.c_str());
    adapter->view->setWindowTitle(QString::fromStdString(title));
}

void registerOnce() {
    if (adapter->registered) return;
    adapter->registered = RegisterTopLevelWindow(adapter->hwnd);
}

// True while something listens on 127.0.0.1:port.
bool listening(int port) {
    std::ifstream in("/proc/net/tcp");
    std::string line;
    char want[32];
    std::snprintf(want, sizeof want, "0100007F:%04X", port);
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state;
        fields >> slot >> local >> remote >> state;
        if (local == want && state == "0A") return true;
    }
    return false;
}

void stopSsh() {
    if (adapter->ssh.state() == QProcess::NotRunning) return;
    adapter->ssh.terminate();
    if (!adapter->ssh.waitForFinished(3000)) adapter->ssh.kill();
}

LRESULT windowProc(HWND hwnd, UINT msg, WPARAM, LPARAM) {
    if (msg == WM_CLOSE) {
        stopSsh();
        DestroyWindow(hwnd);
        PostQuitMessage(0);
    }
    return 0;
}

void readOutput() {
    QByteArray bytes = adapter->ssh.readAllStandardError() + adapter->ssh.readAllStandardOutput();
    for (const QByteArray& line : bytes.split('\n')) {
        std::string text = line.trimmed().toStdString();
        if (text.empty()) continue;
        adapter->lastLine = text;
        say("ssh: " + text);
    }
}

void finished(int code, QProcess::ExitStatus status) {
    readOutput();
    std::string why = status == QProcess::CrashExit ? "ssh ended by a signal"
                                                    : "ssh ended with code " + std::to_string(code);
    if (listening(adapter->forward.localPort) && code != 0)
        why += ", 127.0.0.1:" + std::to_string(adapter->forward.localPort) + " in use";
    if (!adapter->lastLine.empty()) why += ": " + adapter->lastLine;
    say("Forward closed. " + why);
    setState("closed (" + why + ")");
    registerOnce();
}

void startSsh(const char* configPath) {
    std::string problem;
    if (!ReadSshForward(configPath, &adapter->forward, &problem)) {
        say(problem);
        setState("failed (" + problem + ")");
        registerOnce();
        return;
    }
    const char* program = std::getenv("KELVANE_SSH_PROGRAM");
    const char* sshConfig = std::getenv("KELVANE_SSH_CONFIG");
    std::vector<std::string> args = SshArguments(
        &adapter->forward, program && *program ? program : "ssh", sshConfig ? sshConfig : "");
    for (const std::string& note : adapter->forward.notes)
        say(note);
    std::string shown;
    QStringList rest;
    for (size_t i = 0; i < args.size(); ++i) {
        shown += (i ? " " : "") + args[i];
        if (i) rest << QString::fromStdString(args[i]);
    }
    say("Running: " + shown);
    setState("starting");
    QProcess& ssh = adapter->ssh;
    ssh.setProgram(QString::fromStdString(args[0]));
    ssh.setArguments(rest);
    ssh.setStandardInputFile(QProcess::nullDevice());
    // ssh goes when we go, however we go, so no forward outlives its window.
    ssh.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
    QObject::connect(&ssh, &QProcess::readyReadStandardError, [] { readOutput(); });
    QObject::connect(&ssh, &QProcess::finished, finished);
    QObject::connect(&ssh, &QProcess::errorOccurred, [](QProcess::ProcessError e) {
        if (e != QProcess::FailedToStart) return;
        say("ssh could not be started: " + adapter->ssh.errorString().toStdString());
        setState("failed (ssh could not be started)");
        registerOnce();
    });
    // Someone else's listener would look like our forward; ssh will fail.
    bool busy = listening(adapter->forward.localPort);
    if (busy) say("127.0.0.1:" + std::to_string(adapter->forward.localPort) + " is already in use");
    ssh.start();
    auto* poll = new QTimer(adapter->view);
    auto waited = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, [poll, waited, busy] {
        *waited += kPollMs;
        bool running = adapter->ssh.state() == QProcess::Running;
        if (running && !busy && listening(adapter->forward.localPort)) {
            say("Forward ready on 127.0.0.1:" + std::to_string(adapter->forward.localPort));
            setState("ready");
        } else if (running && *waited < kReadyWaitMs) {
            return;
        }
        poll->stop();
        registerOnce();
    });
    poll->start(kPollMs);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: kelvane-ssh CONFIG-FILE\n");
        return 2;
    }
    Adapter state;
    adapter = &state;
    RegisterWindowClass(kWindowClass, windowProc);
    state.hwnd = CreateWindowOf(kWindowClass, "SSH forward", nullptr, nullptr);
    QPlainTextEdit view;
    view.setReadOnly(true);
    view.resize(640, 240);
    state.view = &view;
    QObject::connect(&app, &QApplication::lastWindowClosed,
                     [] { PostMessage(adapter->hwnd, WM_CLOSE, 0, 0); });
    int mode = StartupShowMode();
    if (mode == SW_SHOWMINNOACTIVE || mode == SW_SHOWMINIMIZED || mode == SW_MINIMIZE)
        view.showMinimized();
    else if (mode != SW_HIDE)
        view.show();
    // The profile functions read a bare name from the settings directory.
    char resolved[PATH_MAX];
    startSsh(::realpath(argv[1], resolved) ? resolved : argv[1]);
    int code = RunMessageLoop();
    stopSsh();
    adapter = nullptr;
    return code;
}
