/*
 * Works out the directory the setup installs into and creates it. The proposed and browsed paths
 * are plain joins that never look at the disk, while LowerCaseNewComponents asks the disk which
 * components are there. It therefore has to run before CreateTargetDirectory, because afterwards
 * every component exists and keeps its spelling.
 */
#include "setup/target.h"

#include "platform/paths.h"

#include <cerrno>
#include <sys/stat.h>

namespace {
bool isDirectory(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
// lstat does not follow links, so a dangling symbolic link still counts as existing.
bool exists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}
// Only ASCII letters change; the bytes of a UTF-8 character pass through unaltered.
char lower(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}
} // namespace

std::string ProposedDirectory(const std::string& home, const std::string& directoryPrompt) {
    return WithTrailingSeparator(home) + directoryPrompt;
}

std::string BrowsedDirectory(const std::string& chosen) {
    return WithTrailingSeparator(chosen) + "kelvane/";
}

std::string LowerCaseNewComponents(const std::string& path) {
    std::string out;
    // Never turns true again: below a missing component everything is new. If only /opt/Apps
    // exists, "/opt/Apps/New/Sub" becomes "/opt/Apps/new/sub".
    bool existing = true;
    for (size_t i = 0; i < path.size(); ++i) {
        if (path[i] == '/') {
            if (existing && !out.empty() && !exists(out)) existing = false;
            out += '/';
            continue;
        }
        size_t end = path.find('/', i);
        if (end == std::string::npos) end = path.size();
        std::string part = path.substr(i, end - i);
        if (existing && !exists(out + part)) existing = false;
        if (!existing)
            for (char& c : part)
                c = lower(c);
        out += part;
        i = end - 1;
    }
    return out;
}

bool MakeDirectories(const std::string& path) {
    if (path.empty() || path[0] != '/') return false;
    // Running up to path.size() also makes a last component without a slash: "/a/b" makes "/a",
    // then "/a/b".
    for (size_t i = 1; i <= path.size(); ++i) {
        if (i < path.size() && path[i] != '/') continue;
        std::string part = path.substr(0, i);
        if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
    // EEXIST is also the answer for a plain file, so the result is checked here.
    return isDirectory(path);
}

bool CreateTargetDirectory(std::string* target) {
    if (target->empty() || (*target)[0] != '/') return false;
    *target = WithTrailingSeparator(*target);
    return MakeDirectories(*target);
}
