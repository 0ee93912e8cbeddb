// The setup's course: backdrop and start dialog, then the installation:
// target directory, file list, copy with progress, the extra files for the
// settings and library directories, the menu group, the final message.
#pragma once
#include "setup/progman.h"
#include "setup/setup_inf.h"

#include <string>

class QWidget;

struct SetupPaths {
    std::string sourceDir;  // where setup.in and the files are, with '/'
    std::string windowsDir; // the settings directory, with '/' (empty: none)
    std::string systemDir;  // the private library directory, with '/'
    std::string infFile;    // setup.inf in the current directory
    std::string bitmapFile; // setup.bmp in the current directory
    MenuPlaces menus;
};

// The places for a setup program in sourceDir: the settings directory,
// ~/.local/lib/kelvane/, the files of the current directory, the user's
// menu places.
SetupPaths DefaultSetupPaths(const std::string& sourceDir);

// Shows the backdrop and the start dialog and, on Continue, installs.
int RunSetup(const SetupPaths& paths);
// The installation itself, from the install dialog to the final message.
// Returns true when it ran to the end.
bool RunInstallation(const SetupPaths& paths, const SetupInfo& info, QWidget* backdrop);
