#include "app/shell/cmdline.h"

#include "app/settings/host_profile.h"
#include "app/settings/setting_values.h"
#include "app/settings/settings_file.h"
#include "app/shell/session.h"
#include "app/shell/strings.h"
#include "platform/msgbox.h"
#include "platform/profile.h"
#include "video/context.h"

#include <cctype>
#include <cerrno>
#include <cstring>

namespace {

constexpr const char kUrlPrefix[] = "telnet://";

// One value: a double quote runs to the next one (both dropped), otherwise
// the value runs to the next blank.
std::string takeValue(const char*& p) {
    std::string v;
    if (*p == '"') {
        ++p;
        while (*p && *p != '"')
            v += *p++;
        if (*p == '"') ++p;
        return v;
    }
    while (*p && *p != ' ')
        v += *p++;
    return v;
}

void skipBlanks(const char*& p) {
    while (*p == ' ' || *p == '\t')
        ++p;
}

std::string lower(std::string s) {
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

void dropClosingSlash(std::string* s) {
    if (!s->empty() && s->back() == '/') s->pop_back();
}

void readHost(CommandLineOptions* o, const std::string& token) {
    std::string host = lower(token);
    if (host.rfind(kUrlPrefix, 0) == 0) {
        host.erase(0, sizeof kUrlPrefix - 1);
        dropClosingSlash(&host);
    }
    size_t colon = host.find(':');
    if (colon != std::string::npos) {
        o->port = host.substr(colon + 1);
        dropClosingSlash(&o->port);
        host.erase(colon);
    }
    o->host = host;
}

// The option's value follows its letter directly or after blanks.
bool readOption(CommandLineOptions* o, const char*& p) {
    char letter = char(std::tolower(static_cast<unsigned char>(p[1])));
    p += p[1] ? 2 : 1;
    if (letter == 'c') return true;
    std::string* into = letter == 'i'   ? &o->settingsFile
                        : letter == 's' ? &o->script
                        : letter == 't' ? &o->targetName
                                        : nullptr;
    if (!into) return false;
    skipBlanks(p);
    std::string value = takeValue(p);
    if (!value.empty()) {
        *into = value;
        o->argumentCount++;
    }
    return true;
}

bool sectionIsHost(const std::string& host, const char* file) {
    if (host.empty()) return false;
    char value[64];
    ProfileGetString(host.c_str(), "emulation", "", value, sizeof value, file);
    return value[0] != '\0';
}

} // namespace

CommandLineOptions ReadCommandLine(const char* commandLine) {
    CommandLineOptions o{true, 0, {}, {}, {}, {}, {}};
    const char* p = commandLine ? commandLine : "";
    bool haveHost = false;
    for (skipBlanks(p); *p; skipBlanks(p)) {
        if (*p == '-') {
            if (!readOption(&o, p)) {
                o.valid = false;
                return o;
            }
            continue;
        }
        std::string token = takeValue(p);
        if (token.empty()) continue;
        o.argumentCount++;
        if (!haveHost) {
            readHost(&o, token);
            haveHost = true;
        } else {
            o.port = token;
            dropClosingSlash(&o.port);
        }
    }
    return o;
}

int ParseCommandLine(TerminalContext* ctx, const char* commandLine) {
    SessionRecord* s = ctx->session;
    s->targetName[0] = '\0';
    CommandLineOptions o = ReadCommandLine(commandLine);
    if (!o.valid) {
        MessageBox(s->hwndMain, LoadString(IDS_INVALID_COMMAND_OPTION), kAppCaption,
                   MB_OK | MB_ICONERROR);
        return 0;
    }
    CopyBounded(s->targetName, sizeof s->targetName, o.targetName.c_str());
    if (!o.settingsFile.empty()) CopyBounded(s->iniPath, sizeof s->iniPath, o.settingsFile.c_str());
    if (o.argumentCount == 0) return 1;
    const char* ini = s->iniPath;
    std::string target = kTelnetDefaultHost;
    // The connect that follows reads the host from the file: each write must hold.
    int err = 0;
    auto write = [&](const char* section, const char* key, const char* value) {
        if (err == 0 && !SettingsWrite(section, key, value, ini)) err = errno ? errno : EIO;
    };
    if (sectionIsHost(o.host, ini)) {
        target = o.host;
    } else {
        write(target.c_str(), "Phone", o.host.c_str());
        write(target.c_str(), "TELNETPORT", o.port.empty() ? "23" : o.port.c_str());
    }
    if (!o.script.empty()) write(target.c_str(), "SCRIPT", o.script.c_str());
    write(kTermSection, "HOST", target.c_str());
    if (err == 0) return 1;
    std::string text =
        std::string(LoadString(IDS_FILE_ERROR)) + "\n" + ini + "\n" + std::strerror(err);
    MessageBox(s->hwndMain, text.c_str(), kAppCaption, MB_OK | MB_ICONERROR);
    return -1;
}

bool InformationRequest(int argc, char** argv, std::string* text) {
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
