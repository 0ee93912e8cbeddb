#include "platform/atomic_file.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool writeAll(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

// The file a write really replaces: the target of a symbolic link.
std::string resolveTarget(const char* path) {
    char buf[PATH_MAX];
    if (realpath(path, buf)) return buf;
    return path;
}

std::string directoryOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

void syncDirectory(const std::string& dir) {
    int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

// Gives the temporary file the old file's mode and owner before it takes
// the old file's place.
bool copyAttributes(int fd, const std::string& target) {
    struct stat st;
    if (stat(target.c_str(), &st) != 0) return errno == ENOENT; // new file: keep 0600
    if (fchmod(fd, st.st_mode & 07777) != 0) return false;
    if (fchown(fd, st.st_uid, st.st_gid) != 0) {
        // Not permitted for another user's file unless we are root; the mode
        // still holds, which is what matters for the owner's access.
    }
    return true;
}

std::string temporaryPrefix(const std::string& base) {
    return "." + base + ".kelv";
}

// When the program started, near enough: the library is loaded at start.
const time_t processStart = time(nullptr);

bool isTemporaryName(const std::string& name, const std::string& prefix) {
    if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0)
        return false;
    for (size_t i = prefix.size(); i < name.size(); i++)
        if (!isalnum(static_cast<unsigned char>(name[i]))) return false;
    return true;
}

} // namespace

int RemoveStaleTemporaries(const char* path) {
    if (!path || !*path) return 0;
    std::string target = resolveTarget(path);
    size_t slash = target.rfind('/');
    std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    std::string dir = directoryOf(target);
    std::string prefix = temporaryPrefix(base);
    DIR* d = opendir(dir.c_str());
    if (!d) return 0;
    int removed = 0;
    while (dirent* e = readdir(d)) {
        if (!isTemporaryName(e->d_name, prefix)) continue;
        std::string file = dir + "/" + e->d_name;
        struct stat st;
        if (lstat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid() ||
            st.st_mtime > processStart - 60)
            continue;
        if (unlink(file.c_str()) == 0) removed++;
    }
    closedir(d);
    return removed;
}

bool ReadWholeFile(const char* path, std::string* out, size_t limit) {
    out->clear();
    if (!path) return false;
    // Non-blocking, so opening a pipe with no writer does not hang.
    int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false; // errno tells a missing file from an unreadable one
    struct stat st;
    int refused = fstat(fd, &st) != 0          ? errno
                  : !S_ISREG(st.st_mode)       ? EINVAL
                  : size_t(st.st_size) > limit ? EFBIG
                                               : 0;
    if (refused) {
        close(fd);
        errno = refused;
        return false;
    }
    char buf[65536];
    for (;;) {
        if (out->size() > limit) { // it grew while we read
            close(fd);
            out->clear();
            errno = EFBIG;
            return false;
        }
        ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            int e = errno;
            close(fd);
            out->clear();
            errno = e;
            return false;
        }
        if (n == 0) break;
        out->append(buf, size_t(n));
    }
    close(fd);
    return true;
}

bool ReplaceFileAtomically(const char* path, const std::string& contents, bool durable) {
    if (!path || !*path) return false;
    std::string target = resolveTarget(path);
    // A file the user made read-only stays as it is, though the directory
    // would let us replace it.
    if (access(target.c_str(), F_OK) == 0 && access(target.c_str(), W_OK) != 0) return false;
    std::string dir = directoryOf(target);
    size_t slash = target.rfind('/');
    std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    std::string temp = dir + "/" + temporaryPrefix(base) + "XXXXXX";
    int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = copyAttributes(fd, target) && writeAll(fd, contents) && (!durable || fsync(fd) == 0);
    if (close(fd) != 0) ok = false;
    if (ok && rename(temp.c_str(), target.c_str()) != 0) ok = false;
    if (!ok) {
        int e = errno;
        unlink(temp.c_str());
        errno = e;
        return false;
    }
    if (durable) syncDirectory(dir);
    return true;
}
