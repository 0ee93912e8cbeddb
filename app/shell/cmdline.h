// The program's command line: options -c, -i, -s, -t, a host (a name, a
// name with ":port", or a telnet:// URL) and later ports. Parsing applies
// the options and writes the host into the settings file, so the connect
// posted at the end of start-up finds it as the current host.
#pragma once
#include <string>

struct TerminalContext;

// What a command line says, before anything is applied.
struct CommandLineOptions {
    bool valid;        // false: an unknown option letter was met
    int argumentCount; // -i, -s, -t with a value and every plain token
    std::string settingsFile;
    std::string script;
    std::string targetName;
    std::string host; // lower case, without telnet:// and a closing slash
    std::string port; // empty when none was given
};

// Splits and reads the text; applies nothing.
CommandLineOptions ReadCommandLine(const char* commandLine);

// Applies the command line to the window's session and the settings file.
// Returns 1 when it was valid; an invalid one shows string 3145 and changes
// nothing. When the host cannot be written into the settings file, shows the
// file error with the reason and returns -1: the start must end there. Runs before READONLYINI is
// read, so its writes are made even when the file is marked read-only.
int ParseCommandLine(TerminalContext* ctx, const char* commandLine);

// --help and --version: the text to print and exit with 0, or false when the
// arguments ask for neither (then the program starts as usual).
bool InformationRequest(int argc, char** argv, std::string* text);
