/*
 * Turns a stored client configuration into an ssh command line in two steps. ReadSshForward fills
 * an SshForward from the profile and stops at the first value that fails its check; SshArguments
 * then lays the same struct out as separate arguments and adds notes for the user. SshArguments
 * checks nothing itself, so it relies on a struct that was read successfully.
 */
#include "ssh_forward.h"

#include "platform/profile.h"

#include <cctype>
#include <cstdlib>

namespace {

// A decimal port 1..65535 and nothing else.
bool parsePort(const std::string& text, int* out) {
    // Five digits at most keep atoi far from overflow: "99999" converts and is then refused by the
    // range test. Leading zeros pass, so "00022" gives 22.
    if (text.empty() || text.size() > 5) return false;
    for (char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    int value = std::atoi(text.c_str());
    if (value < 1 || value > 65535) return false;
    *out = value;
    return true;
}

} // namespace

bool PlainHostName(const std::string& name) {
    // 253 is the longest DNS name in text form. Refusing ':' in the loop also keeps a target from
    // adding fields to the -L argument.
    if (name.empty() || name.size() > 253 || name[0] == '-') return false;
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != '_')
            return false;
    return true;
}

bool ParseForwardLine(const std::string& line, SshForward* out) {
    size_t last = line.rfind(':');
    // A colon at index 0 would make last - 1 wrap round to npos, and the next rfind would search
    // the whole line again.
    if (last == std::string::npos || last == 0) return false;
    size_t middle = line.rfind(':', last - 1);
    if (middle == std::string::npos || middle == 0) return false;
    size_t first = line.rfind(':', middle - 1);
    if (first == std::string::npos) return false;
    // Cut from the right, so the label may itself hold colons. "web:8080:intra:80" has first 3,
    // middle 8 and last 14: local port 8080, target "intra", target port 80.
    std::string target = line.substr(middle + 1, last - middle - 1);
    if (!PlainHostName(target)) return false;
    if (!parsePort(line.substr(first + 1, middle - first - 1), &out->localPort)) return false;
    if (!parsePort(line.substr(last + 1), &out->targetPort)) return false;
    out->target = target;
    return true;
}

bool ReadSshForward(const char* path, SshForward* out, std::string* problem) {
    out->host = ProfileGetText("Connection", "HostName", "", path);
    std::string port = ProfileGetText("Connection", "Port", "22", path);
    out->cipher = ProfileGetText("Connection", "Cipher", "", path);
    std::string forward = ProfileGetText("Local Forwardings", "Forward1", "", path);
    if (!PlainHostName(out->host)) {
        *problem = "No usable SSH server name in the configuration: \"" + out->host + "\"";
        return false;
    }
    if (!parsePort(port, &out->port)) {
        *problem = "No usable SSH server port in the configuration: \"" + port + "\"";
        return false;
    }
    if (!ParseForwardLine(forward, out)) {
        *problem = "No usable forward in the configuration: \"" + forward + "\"";
        return false;
    }
    return true;
}

std::vector<std::string> SshArguments(SshForward* f, const std::string& program,
                                      const std::string& configFile) {
    std::vector<std::string> args = {program};
    if (!configFile.empty()) args.insert(args.end(), {"-F", configFile});
    // Without ExitOnForwardFailure ssh would stay connected even if it could not bind the local
    // port. -N asks for no remote command.
    args.insert(args.end(), {"-N", "-o", "ExitOnForwardFailure=yes"});
    if (f->cipher == "3DES") {
        // The '+' adds to the default ciphers; the bare name would replace them.
        args.insert(args.end(), {"-c", "+3des-cbc"});
        f->notes.push_back("Cipher 3DES: OpenSSH's default ciphers, with 3des-cbc allowed when "
                           "the server offers nothing better.");
    } else {
        f->notes.push_back("Cipher " + (f->cipher.empty() ? std::string("(none)") : f->cipher) +
                           ": OpenSSH no longer offers it; using OpenSSH's default ciphers.");
    }
    std::string forward = "127.0.0.1:" + std::to_string(f->localPort) + ":" + f->target + ":" +
                          std::to_string(f->targetPort);
    args.insert(args.end(), {"-L", forward, "-p", std::to_string(f->port), f->host});
    return args;
}
