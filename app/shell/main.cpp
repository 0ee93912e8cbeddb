// Program entry: the Qt application, then the main window and its message
// loop with the arguments Qt leaves, read as the argument vector they are.
#include "app/shell/cmdline.h"
#include "app/shell/mainwnd.h"
#include "app/shell/screen_probe.h"
#include "platform/process.h"
#include "platform/window.h"

#include <QApplication>

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    // --help and --version answer before any window or display is needed.
    std::string info;
    if (InformationRequest(argc, argv, &info)) {
        std::fputs(info.c_str(), stdout);
        return 0;
    }
    QApplication app(argc, argv);
    InstallScreenProbe();
    std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    // A copy started by another keeps the show mode it was started with.
    return KelvaneMain(arguments, StartupShowMode());
}
