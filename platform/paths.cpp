/*
 * Finds the program's directories from environment variables and /proc, and takes paths apart and
 * joins them by looking only for '/'. WindowsDirectory and MakeTempFile report failure as an empty
 * string, while the program, temporary and home directories fall back to a fixed path.
 * WindowsDirectory strips trailing separators where the other directory functions add one;
 * JoinPath accepts either form.
 */
#include "platform/paths.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {
// A variable that is unset and one that is set but empty look the same to callers, so both lead to
// the fallback.
std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

bool makeDirs(const std::string& path) {
    std::string part;
    for (size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/') {
            // For "/a/b" this runs with "/a" at the second slash and "/a/b" at the end; the empty
            // part before the first slash is skipped. EEXIST may also mean a plain file, so the
            // final stat decides.
            if (!part.empty() && mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
        }
        if (i < path.size()) part += path[i];
    }
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
} // namespace

std::string WindowsDirectory() {
    std::string dir = env("KELVANE_WINDOWS_DIR");
    if (dir.empty()) {
        std::string config = env("XDG_CONFIG_HOME");
        if (config.empty()) {
            std::string home = env("HOME");
            if (home.empty()) return std::string();
            config = JoinPath(home, ".config");
        }
        dir = JoinPath(config, "kelvane");
    }
    if (!makeDirs(dir)) return std::string();
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    return dir;
}

std::string ProgramDirectory() {
    std::vector<char> buf(PATH_MAX + 1);
    ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    if (n <= 0) return "./";
    // readlink writes no terminating NUL, so the length has to come from n.
    return DirectoryPart(std::string(buf.data(), size_t(n)));
}

std::string TempDirectory() {
    std::string t = env("TMPDIR");
    return WithTrailingSeparator(t.empty() ? "/tmp" : t);
}

std::string HomeDirectory() {
    std::string h = env("HOME");
    return WithTrailingSeparator(h.empty() ? "/" : h);
}

std::string MakeTempFile(const std::string& prefix, const std::string& dir) {
    std::string tmpl = JoinPath(dir.empty() ? TempDirectory() : dir, prefix + "XXXXXX");
    // mkstemp overwrites the six X's in place, so it needs a writable, NUL-terminated copy.
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    int fd = mkstemp(name.data()); // creates the file with mode 0600
    if (fd < 0) return std::string();
    close(fd);
    return std::string(name.data());
}

std::string WithTrailingSeparator(const std::string& path) {
    // An empty path becomes "/", and a single character such as "." stays as it is.
    if (path.size() == 1 || (!path.empty() && path.back() == '/')) return path;
    return path + '/';
}

std::string JoinPath(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    std::string d = dir;
    while (d.size() > 1 && d.back() == '/')
        d.pop_back();
    size_t start = 0;
    while (start < name.size() && name[start] == '/')
        ++start;
    // "/a//" and "/b" give "/a/b"; the root is kept as "/" so that "/" and "b" give "/b", not
    // "//b".
    return (d == "/" ? d : d + '/') + name.substr(start);
}

std::string FileNamePart(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string DirectoryPart(const std::string& path) {
    size_t slash = path.rfind('/');
    // "/usr/bin/x" gives "/usr/bin/", so this and FileNamePart together always make up the
    // original path.
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string ShippedFilesDirectory(const std::string& programDir) {
    std::string dir = WithTrailingSeparator(programDir);
    std::string data = dir + "../share/kelvane/";
    struct stat st {};
    return ::stat(data.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? data : dir;
}
