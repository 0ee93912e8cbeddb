// What kelftpd serves and where: its command line and its section of the
// settings file, checked before anything is started.
#pragma once
#include <string>
#include <vector>

struct FtpdConfig {
    std::string settingsFile;
    std::string address = "127.0.0.1"; // a dotted IPv4 address, nothing else
    int port = 21;
    std::string root;     // the served directory, resolved
    std::string user;     // empty: anonymous logins, read-only
    bool uploads = false; // the user may store, rename and delete
    bool passwordOnStdin = false;
};

// kelftpd SETTINGS-FILE [ADDRESS] [--user NAME] [--password-stdin] [--uploads].
// Reads the served directory (DOWNLOAD of [TERM], else the desktop's
// download directory) and [kelftpd] Port and User from the settings file;
// the command line's user wins. Returns false with *problem set when
// something is unusable.
bool ReadFtpdConfig(const std::vector<std::string>& args, FtpdConfig* out, std::string* problem);

// A login name we pass on: 1 to 64 printable ASCII characters, no blank.
bool FtpUserNameValid(const std::string& name);

// The account line the server reads on its standard input (JSON).
std::string FtpAccountLine(const std::string& user, const std::string& password, bool uploads);

// The server's argument vector: the interpreter, the script and its options.
std::vector<std::string> FtpServerArguments(const FtpdConfig& config, const std::string& script);
