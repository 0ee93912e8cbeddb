/*
 * Reads the argument vector into a CommandLineOptions record, then applies it. ReadCommandLine
 * hands options to readOption, the first plain token to readHost and later ones to readPort; the
 * first refusal recorded by fail ends the walk. ParseCommandLine shows a message for a bad line,
 * otherwise it copies the target name and settings path into the session and writes the host into
 * that settings file. InformationRequest stands apart and looks only at the raw argv for the two
 * words that print a text.
 */
#include "app/shell/cmdline.h"

#include "app/net/telnet_address.h"
#include "app/session/session.h"
#include "app/session/strings.h"
#include "app/settings/host_profile.h"
#include "app/settings/setting_values.h"
#include "app/settings/settings_file.h"
#include "platform/msgbox.h"
#include "platform/profile.h"
#include "video/context.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

constexpr const char kRefusedFormat[] = "The command line was not used:\n%s\n(%s)";

// Returns false so a reader can end with "return fail(...)". The refused text it sets is what
// stops ReadCommandLine; a message over 511 bytes is cut.
bool fail(CommandLineOptions* o, const std::string& why, const std::string& text) {
    char message[512];
    std::snprintf(message, sizeof message, kRefusedFormat, why.c_str(),
                  PrintableForMessage(text).c_str());
    o->refused = message;
    return false;
}

bool hasControlByte(const std::string& text) {
    // Without the cast, a byte such as 0xE9 is negative where char is signed and would count as a
    // control character.
    for (char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
    return false;
}

bool readHost(CommandLineOptions* o, const std::string& token) {
    TelnetAddress a;
    std::string why;
    // The host and port are stored only after the whole address has parsed. A port inside the
    // address can still be replaced by a later port argument.
    if (!ParseHostAddress(token, &a, &why)) return fail(o, why, token);
    o->host = a.host;
    o->port = a.port;
    return true;
}

bool readPort(CommandLineOptions* o, std::string token) {
    // One closing slash is tolerated, so "2323/" is read as 2323.
    if (!token.empty() && token.back() == '/') token.pop_back();
    if (!ParseTcpPort(token, &o->port))
        return fail(o, "the port is not a number from 1 to 65535", token);
    return true;
}

// The option's value follows its letter in the same argument or is the next
// argument. Returns the number of arguments used, 0 for an unknown letter.
size_t readOption(CommandLineOptions* o, const std::vector<std::string>& args, size_t at) {
    const std::string& arg = args[at];
    // A lone "-" has no letter and yields 0, which is treated as unknown. Upper and lower case
    // mean the same.
    char letter = char(std::tolower(static_cast<unsigned char>(arg.size() > 1 ? arg[1] : 0)));
    if (letter == 'c') return 1;
    std::string* into = letter == 'i'   ? &o->settingsFile
                        : letter == 's' ? &o->script
                        : letter == 't' ? &o->targetName
                                        : nullptr;
    if (!into) return 0;
    size_t used = 1;
    // A known letter means the argument has at least two characters, so substr(2) is in range:
    // "-ifoo" gives "foo" and "-i" gives an empty value.
    std::string value = arg.substr(2);
    // The next argument is taken whatever it looks like, even with a leading dash. A bare option
    // at the very end stores nothing and is not counted.
    if (value.empty() && at + 1 < args.size()) {
        value = args[at + 1];
        used = 2;
    }
    // The script's path is written into the settings file.
    if (letter == 's' && hasControlByte(value)) {
        // Must not return 0 here, since that would report an unknown letter; the refusal travels
        // in o->refused.
        fail(o, "the script path holds a control character", value);
        return used;
    }
    if (!value.empty()) {
        *into = value;
        o->argumentCount++;
    }
    return used;
}

// A host counts as known when the section of its name holds a non-empty "emulation" value.
bool sectionIsHost(const std::string& host, const char* file) {
    if (host.empty()) return false;
    char value[64];
    ProfileGetString(host.c_str(), "emulation", "", value, sizeof value, file);
    return value[0] != '\0';
}

} // namespace

CommandLineOptions ReadCommandLine(const std::vector<std::string>& args) {
    CommandLineOptions o{true, {}, 0, {}, {}, {}, {}, {}};
    bool haveHost = false;
    // The step is made in the body, because an option may use up one argument or two.
    for (size_t at = 0; at < args.size() && o.refused.empty();) {
        const std::string& arg = args[at];
        if (!arg.empty() && arg[0] == '-') {
            size_t used = readOption(&o, args, at);
            if (used == 0) {
                o.valid = false;
                return o;
            }
            at += used;
            continue;
        }
        ++at;
        if (arg.empty()) continue;
        o.argumentCount++;
        if (!haveHost) {
            readHost(&o, arg);
            haveHost = true;
        } else {
            readPort(&o, arg);
        }
    }
    // Nothing of a refused command line is used.
    if (!o.refused.empty()) return CommandLineOptions{true, o.refused, 0, {}, {}, {}, {}, {}};
    return o;
}

int ParseCommandLine(TerminalContext* ctx, const std::vector<std::string>& args) {
    SessionRecord* s = ctx->session;
    // Cleared before reading, so a refused line leaves no target name from before.
    s->targetName[0] = '\0';
    CommandLineOptions o = ReadCommandLine(args);
    if (!o.valid) {
        MessageBox(s->hwndMain, LoadString(IDS_INVALID_COMMAND_OPTION), kAppCaption,
                   MB_OK | MB_ICONERROR);
        return 0;
    }
    if (!o.refused.empty()) {
        MessageBox(s->hwndMain, o.refused.c_str(), kAppCaption, MB_OK | MB_ICONERROR);
        return 0;
    }
    CopyBounded(s->targetName, sizeof s->targetName, o.targetName.c_str());
    // Must happen before ini is taken below: with -i, the host is looked up in and written to the
    // file just named.
    if (!o.settingsFile.empty()) CopyBounded(s->iniPath, sizeof s->iniPath, o.settingsFile.c_str());
    if (o.argumentCount == 0) return 1;
    const char* ini = s->iniPath;
    std::string target = kTelnetDefaultHost;
    // The connect that follows reads the host from the file: each write must hold.
    int err = 0;
    // After the first failure the later writes are skipped, so err keeps the first reason. EIO
    // stands in when errno is 0, because err must be nonzero to count as a failure.
    auto write = [&](const char* section, const char* key, const char* value) {
        if (err == 0 && !SettingsWrite(section, key, value, ini)) err = errno ? errno : EIO;
    };
    // A host with its own section is made current under its own name. Any other is stored as the
    // phone of the default telnet entry, with port 23 unless one was given.
    if (sectionIsHost(o.host, ini)) {
        target = o.host;
    } else {
        write(target.c_str(), "Phone", o.host.c_str());
        write(target.c_str(), "TELNETPORT", o.port.empty() ? "23" : o.port.c_str());
    }
    if (!o.script.empty()) write(target.c_str(), "SCRIPT", o.script.c_str());
    // Written last: if an earlier write failed, the current host in the file is not switched.
    write(kTermSection, "HOST", target.c_str());
    if (err == 0) return 1;
    std::string text =
        std::string(LoadString(IDS_FILE_ERROR)) + "\n" + ini + "\n" + std::strerror(err);
    MessageBox(s->hwndMain, text.c_str(), kAppCaption, MB_OK | MB_ICONERROR);
    return -1;
}

bool InformationRequest(int argc, char** argv, std::string* text) {
    // Starts past the program name and scans every argument, so the word is found even where
    // another option's value would stand. The first of the two words wins.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            *text = "kelvane " KELVANE_VERSION "\n";
            return true;
        }
        if (std::strcmp(argv[i], "--help") == 0) {
            *text = "Usage: kelvane [-c] [-i settings-file] [-s script] [-t target] [host[:port] | "
                    "telnet://host[:port][/]] [port]\n"
                    "A terminal client for telnet and serial hosts.\n\n"
                    "  -c          accepted and ignored (used by copies started by a copy)\n"
                    "  -i FILE     use FILE as the settings file\n"
                    "  -s FILE     login script for the host given\n"
                    "  -t TEXT     target name handed to login scripts\n"
                    "  host        host name, host:port or a telnet:// URL; connects to it\n"
                    "  port        TCP port (the last one given wins)\n"
                    "  --help      show this help and exit\n"
                    "  --version   show the version and exit\n\n"
                    "Values holding blanks are written in double quotes.\n";
            return true;
        }
    }
    return false;
}
