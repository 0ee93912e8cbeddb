// The other process of the window-directory and process tests.
//
//   windir_peer window CLASS TITLE   registers a window; answers the probe
//   windir_peer args FILE ARG...     writes its arguments to FILE, exits 7
//   windir_peer showmode FILE        writes its start-up show mode to FILE
//   windir_peer sleep                waits for a signal
//   windir_peer send CLASS MSG W L   sends the message to the oldest window
//                                    of CLASS: exits 0 when it was taken, 5
//                                    when refused, 6 when there is no window
#include "windir_peer.h"
#include "platform/process.h"
#include "platform/windir.h"
#include "platform/window.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

LRESULT peerProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
    switch (msg) {
    case kPeerPing: {
        // Answer the probe window of the test process with the numbers + 1.
        ProgramWindow probe;
        if (FindProgramWindow(kProbeClass, &probe))
            PostProgramMessage(probe, kPeerPong, w + 1, l + 1);
        return 0;
    }
    case kPeerDouble:
        return LRESULT(w) * 2 + l;
    case kPeerRetitle:
        SetWindowText(hwnd, ("title " + std::to_string(w)).c_str());
        return 1;
    case WM_CLOSE:
        DestroyWindow(hwnd);
        PostQuitMessage(0);
        return 0;
    default:
        return 0;
    }
}

int runWindow(int argc, char** argv, const char* cls, const char* title) {
    QGuiApplication app(argc, argv);
    RegisterWindowClass(cls, peerProc);
    SetOutsideMessageFilter(cls, PeerTakesFromOutside);
    HWND hwnd = CreateWindowOf(cls, title, nullptr, nullptr);
    if (!hwnd || !RegisterTopLevelWindow(hwnd)) return 3;
    return RunMessageLoop();
}

int writeFile(const char* path, const std::string& text) {
    FILE* f = std::fopen(path, "w");
    if (!f) return 4;
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "window" && argc == 4) return runWindow(argc, argv, argv[2], argv[3]);
    if (mode == "args" && argc >= 3) {
        std::string text;
        for (int i = 3; i < argc; i++)
            text += std::string(argv[i]) + '\0';
        return writeFile(argv[2], text) == 0 ? 7 : 4;
    }
    if (mode == "showmode" && argc == 3)
        return writeFile(argv[2], std::to_string(StartupShowMode()));
    if (mode == "send" && argc == 6) {
        QCoreApplication app(argc, argv);
        ProgramWindow w;
        if (!FindProgramWindow(argv[2], &w)) return 6;
        LRESULT r = 0;
        UINT msg = UINT(std::strtoul(argv[3], nullptr, 0));
        WPARAM wParam = WPARAM(std::strtoull(argv[4], nullptr, 0));
        LPARAM lParam = LPARAM(std::strtoll(argv[5], nullptr, 0));
        return SendProgramMessage(w, msg, wParam, lParam, 30000, &r) ? 0 : 5;
    }
    if (mode == "sleep") {
        for (;;)
            pause();
    }
    return 2;
}
