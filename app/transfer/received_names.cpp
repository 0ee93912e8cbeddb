// Names of received files. The name comes from the host, so it is cut down
// to a file name in the download directory (or, with "Process
// subdirectories", to relative directories below it); the file is opened
// without following a symbolic link anywhere below the download directory.
#include "app/transfer/transfer.h"
#include "app/transfer/transfer_internal.h"

#include "app/session/session.h"
#include "platform/bounded.h"
#include "platform/paths.h"
#include "video/context.h"

#include <cctype>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kNameBuffer = 260; // the library's name buffer
constexpr const char* kRemovedChars = "\"*+,/:;<=>?[\\]^| ";

bool exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0; // a symbolic link is there too
}

bool isControl(unsigned char c) {
    return c < 0x20 || c == 0x7f;
}

// The host's name reduced to the short form: lower case, no control bytes,
// none of the characters a short name may not hold, base 8 and extension 3.
void shortForm(const char* name, std::string* base, std::string* ext) {
    std::string n;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p; ++p) {
        if (isControl(*p) || std::strchr(kRemovedChars, *p)) continue;
        n += char(std::tolower(*p));
    }
    std::size_t dot = n.rfind('.');
    *base = dot == std::string::npos ? n : n.substr(0, dot);
    *ext = dot == std::string::npos ? std::string() : n.substr(dot + 1);
    // Leading dots would hide the file, or make "." and "..".
    while (!base->empty() && (*base)[0] == '.')
        base->erase(0, 1);
    if (base->size() > 8) base->resize(8);
    if (ext->size() > 3) ext->resize(3);
    if (base->empty()) *base = "file";
}

std::string withExtension(const std::string& base, const std::string& ext) {
    return ext.empty() ? base : base + "." + ext;
}

std::string shortName(const char* name) {
    std::string base, ext;
    shortForm(name, &base, &ext);
    return withExtension(base, ext);
}

// The counter at the end of the base, cut so both fit in 8 characters (a
// counter longer than that is the whole name).
std::string numberedBase(const std::string& base, long counter) {
    std::string digits = std::to_string(counter);
    std::size_t keep = digits.size() >= 8 ? 0 : std::min(base.size(), 8 - digits.size());
    return base.substr(0, keep) + digits;
}

std::string numberedExtension(const std::string& ext, long counter) {
    std::string digits = std::to_string(counter);
    std::size_t keep = ext.size() > digits.size() ? ext.size() - digits.size() : 0;
    return ext.substr(0, keep) + digits;
}

// Splits at "/" and "\"; false for what cannot stay below the directory:
// an absolute path, "..", control bytes, a part too long for a name.
bool relativeParts(const std::string& path, std::vector<std::string>* parts) {
    if (!path.empty() && (path[0] == '/' || path[0] == '\\')) return false;
    std::string part;
    auto flush = [&]() {
        if (part == "..") return false;
        if (!part.empty() && part != ".") parts->push_back(part);
        part.clear();
        return true;
    };
    for (unsigned char c : path) {
        if (c == '/' || c == '\\') {
            if (!flush()) return false;
            continue;
        }
        if (isControl(c)) return false;
        part += char(c);
        if (part.size() > 255) return false;
    }
    return flush();
}

// Opens (creating) the file root/dirs.../file for writing without following
// a link below root: each directory is opened with O_NOFOLLOW under its
// parent's descriptor. The descriptor, or -1.
int openBelow(const std::string& root, const std::vector<std::string>& dirs,
              const std::string& file) {
    int dir = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (const std::string& d : dirs) {
        if (dir < 0) return -1;
        ::mkdirat(dir, d.c_str(), 0777);
        int next = ::openat(dir, d.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        ::close(dir);
        dir = next;
    }
    if (dir < 0) return -1;
    // O_NONBLOCK: a FIFO of that name must not hang the window.
    int fd =
        ::openat(dir, file.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    ::close(dir);
    struct stat st {};
    if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        ::close(fd);
        fd = -1;
    }
    return fd;
}

bool sameFile(int a, int b) {
    struct stat sa {
    }, sb{};
    return ::fstat(a, &sa) == 0 && ::fstat(b, &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

FILE* refuse(TerminalContext* ctx, const char* name) {
    std::string text = "File name refused: ";
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p; ++p)
        text += isControl(*p) ? '?' : char(*p); // the host's bytes are shown, not obeyed
    AddProgressMessage(ctx, text.c_str());
    return nullptr;
}

// The library's final name: used as it is when it lies below root.
bool finalParts(const std::string& root, const std::string& name, std::vector<std::string>* dirs,
                std::string* file) {
    std::string prefix = WithTrailingSeparator(root);
    if (name.compare(0, prefix.size(), prefix) != 0) return false;
    std::vector<std::string> parts;
    if (!relativeParts(name.substr(prefix.size()), &parts) || parts.empty()) return false;
    *file = parts.back();
    parts.pop_back();
    *dirs = parts;
    return true;
}

} // namespace

std::string MakeShortName(const char* directory, const char* name) {
    std::string dir = directory ? directory : "";
    std::string base, ext;
    shortForm(name ? name : "", &base, &ext);
    std::string candidate = withExtension(base, ext);
    // Without an extension the counter goes on the base from the start, so
    // every collision has a next name.
    for (long counter = 0; exists(JoinPath(dir, candidate)); ++counter) {
        if (!ext.empty() && counter < 100)
            candidate = base + "." + numberedExtension(ext, counter);
        else
            candidate = numberedBase(base, counter);
    }
    return JoinPath(dir, candidate);
}

std::string DownloadDirectory(const TerminalContext* ctx) {
    const char* d = ctx->session->downloadDir;
    return d[0] ? std::string(d) : HomeDirectory();
}

FILE* NameReceivedFile(XferState* state, char* name, int mode) {
    TerminalContext* ctx = TransferContext();
    if (!ctx || !name) return nullptr;
    SessionRecord* s = ctx->session;
    std::string root = DownloadDirectory(ctx);
    std::string received(name, strnlen(name, kNameBuffer - 1));
    std::vector<std::string> dirs;
    std::string file;
    if (mode & XFER_NAME_FINAL) {
        if (!finalParts(root, received, &dirs, &file)) return refuse(ctx, received.c_str());
    } else {
        std::size_t cut = received.find_last_of("/\\");
        std::string dirPart = cut == std::string::npos ? "" : received.substr(0, cut);
        file = cut == std::string::npos ? received : received.substr(cut + 1);
        if (!file.empty() && file[0] == '.') file.erase(0, 1);
        // The host's directories count only when the user asked for them,
        // and then only below the download directory.
        if ((s->transferOptions & XOPT_SUBDIRECTORIES) && !relativeParts(dirPart, &dirs))
            return refuse(ctx, received.c_str());
        std::string dir = root;
        for (const std::string& d : dirs)
            dir = JoinPath(dir, d);
        if (state && state->protocol == XFER_PROTOCOL_ZMODEM) {
            // A resumed or appended file keeps the name it was first given.
            if (mode & XFER_OPEN_APPEND)
                file = shortName(file.c_str());
            else
                file = FileNamePart(MakeShortName(dir.c_str(), file.c_str()));
        }
        std::vector<std::string> fileParts;
        if (!relativeParts(file, &fileParts) || fileParts.size() != 1)
            return refuse(ctx, received.c_str());
    }
    std::string path = root;
    for (const std::string& d : dirs)
        path = JoinPath(path, d);
    path = JoinPath(path, file);
    int fd = openBelow(root, dirs, file);
    if (fd < 0) return refuse(ctx, received.c_str());
    CopyBounded(s->lastReceivedFile, sizeof s->lastReceivedFile, path.c_str());
    CopyBounded(name, kNameBuffer, path.c_str());
    std::string full = path; // the library's buffer may have cut it
    FILE* f = _DefaultXferFileOpenFunction(state, full.data(), mode | XFER_NAME_FINAL);
    // The library opens by name: it must be the file checked above.
    if (f && !sameFile(fileno(f), fd)) {
        std::fclose(f);
        f = nullptr;
    }
    ::close(fd);
    return f ? f : refuse(ctx, received.c_str());
}
