// What the desktop knows about programs: the default application of a file
// or URL type (xdg-mime) and the command line of a desktop entry. The
// stand-in for the registry's file-type and protocol keys.
#pragma once
#include <string>
#include <vector>

// Runs argv (no shell) and collects its standard output, at most 64 KiB, for
// up to timeoutMs. Returns the exit status, or -1 when it could not run or
// took too long (then it is ended).
int RunForOutput(const std::vector<std::string>& argv, std::string* out, int timeoutMs = 5000);

// xdg-mime query default TYPE: the desktop entry's file name, "" for none.
std::string DefaultDesktopEntry(const std::string& mimeType);
// xdg-mime query filetype FILE.
std::string FileMimeType(const std::string& path);
// The entry's Exec line split into arguments, the field codes replaced by
// target (%f %F %u %U) or dropped; empty when the entry is not found.
std::vector<std::string> DesktopEntryCommand(const std::string& entry, const std::string& target);
// Where the user's own desktop entries live ($XDG_DATA_HOME/applications).
std::string UserApplicationsDirectory();
