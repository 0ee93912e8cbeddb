// The program's command line: options -c, -i, -s, -t, a host (a name, a
// name with ":port", or a telnet:// URL) and later ports. Parsing applies
// the options and writes the host into the settings file, so the connect
// posted at the end of start-up finds it as the current host.
//
// The arguments are read as the argument vector they are (argv[1] on), never
// joined into one text: a URL handed over by the desktop is one argument,
// and nothing inside it can become an option.
#pragma once
#include <string>
#include <vector>

struct TerminalContext;

// What a command line says, before anything is applied.
struct CommandLineOptions {
    bool valid;          // false: an unknown option letter was met
    std::string refused; // why a host, port or script was refused; "" when none was
    int argumentCount;   // -i, -s, -t with a value and every plain token
    std::string settingsFile;
    std::string script;
    std::string targetName;
    std::string host; // lower case, without telnet:// and a closing slash
    std::string port; // empty when none was given
};

// Reads the arguments; applies nothing.
CommandLineOptions ReadCommandLine(const std::vector<std::string>& args);

// Applies the command line to the window's session and the settings file.
// Returns 1 when it was valid; an invalid option shows string 3145, a host,
// port or script that cannot be one shows why it was refused, and both
// change nothing. When the host cannot be written into the settings file,
// shows the file error with the reason and returns -1: the start must end
// there. Runs before READONLYINI is read, so its writes are made even when
// the file is marked read-only.
int ParseCommandLine(TerminalContext* ctx, const std::vector<std::string>& args);

// --help and --version: the text to print and exit with 0, or false when the
// arguments ask for neither (then the program starts as usual).
bool InformationRequest(int argc, char** argv, std::string* text);
