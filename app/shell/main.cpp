// Program entry: the Qt application, the command line as one text (as the
// command-line parser reads it), then the main window and its message loop.
#include "app/shell/cmdline.h"
#include "app/shell/mainwnd.h"
#include "app/shell/screen_probe.h"
#include "platform/process.h"
#include "platform/window.h"

#include <QApplication>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Arguments holding blanks are quoted so the text splits back the same way.
std::string joinArguments(int argc, char** argv) {
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (!line.empty()) line += ' ';
        bool quote = std::strpbrk(argv[i], " \t") != nullptr && argv[i][0] != '"';
        if (quote) line += '"';
        line += argv[i];
        if (quote) line += '"';
    }
    return line;
}

} // namespace

int main(int argc, char** argv) {
    // --help and --version answer before any window or display is needed.
    std::string info;
    if (InformationRequest(argc, argv, &info)) {
        std::fputs(info.c_str(), stdout);
        return 0;
    }
    QApplication app(argc, argv);
    InstallScreenProbe();
    std::string commandLine = joinArguments(argc, argv);
    // A copy started by another keeps the show mode it was started with.
    return KelvaneMain(commandLine.c_str(), StartupShowMode());
}
