/*
 * Turns the command line and the settings file into a checked FtpdConfig, and that into what the
 * server process is given. ReadFtpdConfig gathers the values in a local copy and assigns it to
 * *out only after the last check, so a failure leaves the caller's config untouched.
 * FtpServerArguments and FtpAccountLine then split the result: address, port and directory go on
 * the command line, the account goes separately as one line of JSON.
 */
#include "ftpd_config.h"

#include "platform/paths.h"
#include "platform/profile.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

#include <arpa/inet.h>
#include <climits>
#include <cstdlib>
#include <sys/stat.h>

namespace {

constexpr const char* kPython = "/usr/bin/python3";
constexpr const char* kSection = "kelftpd";

bool dottedAddress(const std::string& text) {
    in_addr parsed{};
    char back[INET_ADDRSTRLEN];
    // inet_pton takes only the four-decimal form; writing it back refuses
    // leading zeros and the like, so the text is exactly what is bound.
    return text.size() < sizeof back && inet_pton(AF_INET, text.c_str(), &parsed) == 1 &&
           inet_ntop(AF_INET, &parsed, back, sizeof back) && text == back;
}

std::string profileText(const char* section, const char* key, const std::string& file) {
    char value[1024];
    ProfileGetString(section, key, "", value, sizeof value, file.c_str());
    return value;
}

std::string defaultDownloads() {
    QString dir = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    return dir.isEmpty() ? std::string() : dir.toStdString();
}

// realpath gives an absolute path with links and ".." resolved, and fails when the directory is
// missing. A plain file gets past it and is stopped by the S_ISDIR test.
bool resolveRoot(const std::string& dir, std::string* out, std::string* problem) {
    char resolved[PATH_MAX];
    struct stat st {};
    if (dir.empty() || !::realpath(dir.c_str(), resolved) || ::stat(resolved, &st) != 0 ||
        !S_ISDIR(st.st_mode)) {
        *problem = "the download directory " + (dir.empty() ? std::string("(none)") : dir) +
                   " is not there";
        return false;
    }
    *out = resolved;
    return true;
}

} // namespace

bool FtpUserNameValid(const std::string& name) {
    if (name.empty() || name.size() > 64) return false;
    // Bytes 33 to 126 pass, so blanks, control characters and anything outside ASCII are refused.
    for (unsigned char c : name)
        if (c <= ' ' || c >= 127) return false;
    return true;
}

bool ReadFtpdConfig(const std::vector<std::string>& args, FtpdConfig* out, std::string* problem) {
    FtpdConfig c;
    std::vector<std::string> plain;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // The next argument is consumed as the name whatever it looks like. A trailing --user with
        // nothing after it fails this test and ends in the unknown option branch.
        if (a == "--user" && i + 1 < args.size())
            c.user = args[++i];
        else if (a == "--password-stdin")
            c.passwordOnStdin = true;
        else if (a == "--uploads")
            c.uploads = true;
        else if (!a.empty() && a[0] == '-')
            return *problem = "unknown option " + a.substr(0, 40), false;
        else
            plain.push_back(a);
    }
    if (plain.empty() || plain.size() > 2)
        return *problem = "usage: kelftpd SETTINGS-FILE [ADDRESS]", false;
    c.settingsFile = plain[0];
    if (plain.size() == 2) c.address = plain[1];
    // The default address goes through the same check when none was given.
    if (!dottedAddress(c.address))
        return *problem = "not an IPv4 address: " + c.address.substr(0, 40), false;
    int port = ProfileGetInt(kSection, "Port", 21, c.settingsFile.c_str());
    if (port < 1 || port > 65535) return *problem = "[kelftpd] Port is not a port", false;
    c.port = port;
    if (c.user.empty()) c.user = profileText(kSection, "User", c.settingsFile);
    // Checked after both sources have had their turn, so a name from the settings file meets the
    // same rule as one from the command line. Empty is allowed and means anonymous.
    if (!c.user.empty() && !FtpUserNameValid(c.user))
        return *problem = "the user name is not usable", false;
    std::string dir = profileText("TERM", "DOWNLOAD", c.settingsFile);
    if (dir.empty()) dir = defaultDownloads();
    // resolveRoot has already filled in *problem when it fails.
    if (!resolveRoot(dir, &c.root, problem)) return false;
    *out = c;
    return true;
}

// JSON escaping keeps quotes and line breaks in a password from ending the value or the line. User
// ann with password a"b and uploads gives {"password":"a\"b","user":"ann","write":true} and one
// newline. The result holds the password in clear, so the caller has to wipe it after use.
std::string FtpAccountLine(const std::string& user, const std::string& password, bool uploads) {
    QJsonObject account;
    account["user"] = QString::fromStdString(user);
    account["password"] = QString::fromStdString(password);
    account["write"] = uploads;
    QByteArray json = QJsonDocument(account).toJson(QJsonDocument::Compact);
    std::string line(json.constData(), size_t(json.size()));
    json.fill('\0');
    return line + "\n";
}

// Element 0 is the program to run, the rest its arguments. User and password are left out because
// arguments show in process listings.
std::vector<std::string> FtpServerArguments(const FtpdConfig& config, const std::string& script) {
    return {kPython,        script,     "--address",
            config.address, "--port",   std::to_string(config.port),
            "--root",       config.root};
}
