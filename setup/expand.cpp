/*
 * CopyExpanded looks at the first bytes of a source and sends it either through libmspack or
 * through a plain read and write loop; both fill a temporary file made in the target's directory.
 * The steps report LZERROR_ numbers, 0 for success, which CopyExpanded finally turns into a
 * CopyStatus. Permissions are set before the rename, and a failure once the temporary file exists
 * removes it again.
 */
#include "setup/expand.h"

#include "platform/paths.h"

#include <mspack.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

constexpr std::uint8_t kSignature[8] = {'S', 'Z', 'D', 'D', 0x88, 0xf0, 0x27, 0x33};

struct Fd {
    int fd;
    explicit Fd(int f) : fd(f) {}
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
};

// A write may take fewer bytes than asked, so the rest is offered again from where it stopped. A
// return of 0 counts as failure, since retrying it could loop for ever.
bool writeAll(int fd, const char* p, size_t n) {
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        p += w;
        n -= size_t(w);
    }
    return true;
}

int copyPlain(int in, const std::string& temp) {
    Fd out(::open(temp.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC));
    if (out.fd < 0) return LZERROR_BADOUTHANDLE;
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(in, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return LZERROR_READ;
        if (n == 0) break;
        if (!writeAll(out.fd, buf, size_t(n))) return LZERROR_WRITE;
    }
    // The exchange hands the descriptor to close and leaves -1 in out, so the destructor does not
    // close it a second time. A close that fails counts as a write error.
    return ::fsync(out.fd) == 0 && ::close(std::exchange(out.fd, -1)) == 0 ? 0 : LZERROR_WRITE;
}

int lzErrorOf(int mspackError) {
    switch (mspackError) {
    case MSPACK_ERR_OK:
        return 0;
    case MSPACK_ERR_OPEN:
        return LZERROR_BADOUTHANDLE;
    case MSPACK_ERR_WRITE:
        return LZERROR_WRITE;
    case MSPACK_ERR_NOMEMORY:
        return LZERROR_GLOBALLOC;
    default:
        return LZERROR_READ;
    }
}

off_t sizeOf(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? st.st_size : -1;
}

// libmspack reports success when the data ends early, so the length is
// checked against the header's here: shorter is refused, longer is cut to
// it (mscompress stores one stray byte for an empty file).
int expandSzdd(const std::string& source, const std::string& temp) {
    msszdd_decompressor* szdd = mspack_create_szdd_decompressor(nullptr);
    if (!szdd) return LZERROR_GLOBALLOC;
    int result = LZERROR_READ;
    if (msszddd_header* header = szdd->open(szdd, source.c_str())) {
        // Taken before close, which frees the header.
        off_t expected = header->length;
        result = lzErrorOf(szdd->extract(szdd, header, temp.c_str()));
        szdd->close(szdd, header);
        // A failed stat gives -1, which also counts as too short.
        off_t got = sizeOf(temp);
        if (result == 0 && got < expected) result = LZERROR_READ;
        if (result == 0 && got > expected && ::truncate(temp.c_str(), expected) != 0)
            result = LZERROR_WRITE;
    }
    mspack_destroy_szdd_decompressor(szdd);
    return result;
}

} // namespace

bool IsSzddData(const std::uint8_t* data, std::size_t size) {
    return size >= sizeof kSignature && std::memcmp(data, kSignature, sizeof kSignature) == 0;
}

CopyResult CopyExpanded(const std::string& source, const std::string& target) {
    Fd in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat st;
    if (in.fd < 0 || ::fstat(in.fd, &st) != 0 || !S_ISREG(st.st_mode))
        return {CopyStatus::OpenSource, 0};
    std::uint8_t head[sizeof kSignature];
    // pread leaves the file position at 0, so copyPlain still copies the bytes examined here.
    ssize_t got = ::pread(in.fd, head, sizeof head, 0);
    bool compressed = got > 0 && IsSzddData(head, size_t(got));

    std::string temp = MakeTempFile(".setup-", DirectoryPart(target));
    if (temp.empty()) return {CopyStatus::OpenTarget, 0};
    int code = compressed ? expandSzdd(source, temp) : copyPlain(in.fd, temp);
    if (code == 0) {
        // The umask can only be read by setting it, so it is put back at once. With a mask of 022,
        // a source mode of 0775 becomes 0755.
        mode_t mask = ::umask(022);
        ::umask(mask);
        if (::chmod(temp.c_str(), st.st_mode & 0777 & ~mask) != 0 ||
            ::rename(temp.c_str(), target.c_str()) != 0)
            code = LZERROR_WRITE;
    }
    if (code == 0) return {CopyStatus::Ok, 0};
    ::unlink(temp.c_str());
    // Other codes, LZERROR_READ among them, go out as Write with their number.
    if (code == LZERROR_BADOUTHANDLE) return {CopyStatus::OpenTarget, 0};
    return {CopyStatus::Write, code};
}
