// kelftpd SETTINGS-FILE [ADDRESS]: the FTP server the program starts so a
// host can reach back for files (ftpd_window.h). Closing its window ends
// the server. --user NAME --password-stdin [--uploads] start with a user
// whose password is the first line of standard input (scripts and tests).
#include "ftpd_config.h"
#include "ftpd_window.h"

#include "platform/paths.h"
#include "platform/process.h"
#include "platform/window.h"

#include <QApplication>
#include <QWidget>

#include <cstdio>
#include <iostream>
#include <string>

namespace {

constexpr const char* kWindowClass = "ftpdClass";
constexpr const char* kScriptName = "kelftpd_server.py";

LRESULT windowProc(HWND hwnd, UINT msg, WPARAM, LPARAM) {
    if (msg == WM_CLOSE) {
        StopFtpdServer();
        DestroyWindow(hwnd);
        PostQuitMessage(0);
    }
    return 0;
}

std::string passwordFromStdin() {
    std::string line;
    std::getline(std::cin, line);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line.substr(0, 128);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) {
        std::fprintf(stderr, "usage: kelftpd SETTINGS-FILE [ADDRESS]\n");
        return 2;
    }
    FtpdConfig config;
    std::string problem;
    bool usable = ReadFtpdConfig(args, &config, &problem);
    RegisterWindowClass(kWindowClass, windowProc);
    HWND hwnd = CreateWindowOf(kWindowClass, "Kelvane FTP server", nullptr, nullptr);
    QWidget* window =
        CreateFtpdWindow(hwnd, config, ShippedFilesDirectory(ProgramDirectory()) + kScriptName);
    QObject::connect(&app, &QApplication::lastWindowClosed,
                     [hwnd] { PostMessage(hwnd, WM_CLOSE, 0, 0); });
    int mode = StartupShowMode();
    if (mode == SW_SHOWMINNOACTIVE || mode == SW_SHOWMINIMIZED || mode == SW_MINIMIZE)
        window->showMinimized();
    else if (mode != SW_HIDE)
        window->show();
    if (usable) {
        std::string password;
        if (config.passwordOnStdin && !config.user.empty()) password = passwordFromStdin();
        StartFtpdServer(&password);
    } else {
        FailFtpdServer(problem);
    }
    int code = RunMessageLoop();
    DestroyFtpdWindow();
    return code;
}
