// What kelvane-ssh reads from the client configuration file the program
// writes, and the OpenSSH command it turns that into.
#pragma once
#include <string>
#include <vector>

struct SshForward {
    std::string host;               // [Connection] HostName
    int port = 22;                  // [Connection] Port
    std::string cipher;             // [Connection] Cipher, as stored
    int localPort = 0;              // Forward1: local end on 127.0.0.1
    std::string target;             // Forward1: where the forward leads
    int targetPort = 0;             // Forward1: port there
    std::vector<std::string> notes; // what the user should know, for the window
};

// Reads the file; false with *problem set when a value is missing or not a
// plain host name or port.
bool ReadSshForward(const char* path, SshForward* out, std::string* problem);
// Parses "label:LOCAL:TARGET:PORT".
bool ParseForwardLine(const std::string& line, SshForward* out);
// A host name or IPv4 address: letters, digits, '.', '-', '_', not starting
// with '-' (it would be read as an option).
bool PlainHostName(const std::string& name);
// The argument vector for ssh (argv[0] = program). configFile, when not
// empty, is passed with -F. OpenSSH no longer has DES or Blowfish: those
// use its default ciphers, 3DES is added to them; a note says which.
std::vector<std::string> SshArguments(SshForward* forward, const std::string& program,
                                      const std::string& configFile);
