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
// The entry's Exec line as arguments (ExpandDesktopExec with target as the
// one file), in a terminal emulator when the entry says Terminal=true;
// empty when the entry is not found, its Exec is malformed, or it needs a
// terminal that is not there.
std::vector<std::string> DesktopEntryCommand(const std::string& entry, const std::string& target);

// What the field codes of an Exec line stand for.
struct DesktopExecFields {
    std::vector<std::string> files; // %f %u: the first; %F %U: all
    std::string icon;               // %i: "--icon" and this, nothing when empty
    std::string name;               // %c
    std::string location;           // %k: the entry file's path
};
// An Exec value read the way freedesktop desktop entries define it: the string
// escapes, then blanks between arguments and double quotes around one (\"
// \` \$ \\ inside), then the field codes of unquoted words (%% is a
// percent sign; deprecated and unknown codes are dropped). Files are
// appended when the line has no file code. Empty for an unterminated quote.
std::vector<std::string> ExpandDesktopExec(const std::string& exec,
                                           const DesktopExecFields& fields);
// A program that runs in a terminal, started in the desktop's terminal
// emulator; empty when there is none.
std::vector<std::string> InTerminalEmulator(const std::vector<std::string>& argv);
// The program can be started: an executable path, or a name found in PATH.
bool ProgramInPath(const std::string& program);
// Where the user's own desktop entries live ($XDG_DATA_HOME/applications).
std::string UserApplicationsDirectory();
