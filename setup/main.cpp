// The setup program: installs the distribution of the directory it lives in.
#include "platform/paths.h"
#include "setup/install.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    return RunSetup(DefaultSetupPaths(ProgramDirectory()));
}
