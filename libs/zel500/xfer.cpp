// Transfer channels over a socket and the opening of received files.
#include "libs/zel500/xfer.h"

#include "libs/zel500/xfer_line.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

XferFileOpenFunction openHook = nullptr;
constexpr int kChannelStallMs = 5000; // a socket that takes nothing for this long is stuck
constexpr int kSliceMs = 20;

// Waits up to ms for the socket to become ready for events; false when the
// socket cannot be polled (the caller then just sleeps the slice).
int waitSocket(int socket, short events, int ms) {
    // POLLRDHUP is added so that a peer that has finished sending ends the wait as well.
    pollfd p{socket, short(events | POLLRDHUP), 0};
    int r = ::poll(&p, 1, ms);
    if (r > 0 && (p.revents & POLLNVAL)) {
        // An invalid descriptor makes poll return at once; sleeping here keeps the callers' loops
        // from spinning.
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return 0;
    }
    return r > 0 ? p.revents : 0;
}

} // namespace

// The I/O function may take part of the data, so it is called again with the rest. The stall clock
// restarts after each part taken, and the idle function runs only when nothing was taken. A short
// count means a failure, a stall or a give-up; a failure also sets channelSocket to -1, which
// later calls see as closed.
int SerialPort::ChannelWrite(const unsigned char* bytes, int count) {
    if (channelSocket < 0 || count <= 0) return 0;
    int done = 0;
    long stalledSince = ElapsedTime();
    while (done < count) {
        auto* data = const_cast<unsigned char*>(bytes + done);
        int n = channelIo(2, channelSocket, data, count - done, channelWaitTicks);
        if (n < 0) {
            channelSocket = -1;
            break;
        }
        if (n > 0) {
            done += n;
            stalledSince = ElapsedTime();
            continue;
        }
        if (PortIdle(this) == PORT_GAVE_UP) break;
        if (ElapsedTime() - stalledSince > kChannelStallMs) break;
        waitSocket(channelSocket, POLLOUT, kSliceMs);
    }
    return done;
}

int SerialPort::ChannelBytesWaiting() const {
    int ahead = aheadLen - aheadPos;
    if (channelSocket < 0) return ahead;
    // A failed count is negative and is taken as zero; the socket is not marked closed here.
    return ahead + std::max(0, channelIo(0, channelSocket, nullptr, 0, 0));
}

int SerialPort::ChannelRead(unsigned char* out, int count) {
    if (count <= 0) return 0;
    int got = std::min(count, aheadLen - aheadPos);
    if (got > 0) {
        std::memcpy(out, ahead + aheadPos, size_t(got));
        aheadPos += got;
    }
    while (got < count && channelSocket >= 0) {
        int n = channelIo(1, channelSocket, out + got, count - got, 0);
        // The failure is recorded for the next call, while bytes already copied are still
        // returned.
        if (n < 0) channelSocket = -1;
        if (n <= 0) break;
        got += n;
    }
    return got;
}

// Same order as the serial wait: buffered bytes, the socket, the idle function, the clock.
// Buffered bytes are tested before the closed socket, so the last ones received are still handed
// out after a failure.
int SerialPort::ChannelReadByteWait(int ms) {
    long end = ElapsedTime() + std::max(0, ms);
    for (;;) {
        if (aheadPos < aheadLen) return ahead[aheadPos++];
        if (channelSocket < 0) return PORT_HUNG_UP;
        int n = channelIo(1, channelSocket, ahead, int(sizeof ahead), 0);
        if (n > 0) {
            aheadPos = 0;
            aheadLen = n;
            continue;
        }
        if (n < 0) {
            channelSocket = -1;
            return PORT_HUNG_UP;
        }
        if (PortIdle(this) == PORT_GAVE_UP) return PORT_GAVE_UP;
        long left = end - ElapsedTime();
        if (left <= 0) return PORT_TIMEOUT;
        int ready = waitSocket(channelSocket, POLLIN, int(std::min(left, long(kSliceMs))));
        if (ready & (POLLHUP | POLLERR | POLLRDHUP)) {
            // The far end closed: what it sent before still counts.
            n = channelIo(1, channelSocket, ahead, int(sizeof ahead), 0);
            if (n > 0) {
                aheadPos = 0;
                aheadLen = n;
                continue;
            }
            channelSocket = -1;
            return PORT_HUNG_UP;
        }
    }
}

SerialPort* XferOpen(HWND window, int socket, int waitTicks, XferIoFunction io) {
    auto* port = new SerialPort;
    port->channelWindow = window;
    port->channelWaitTicks = std::clamp(waitTicks, 0, 10000);
    // With channelIo left null and handle at -1, the port's operations take the closed serial path
    // and do nothing.
    if (!io || socket < 0) {
        port->status = PORT_NO_DEVICE;
        return port;
    }
    port->channelIo = io;
    port->channelSocket = socket;
    return port;
}

void _XferClose(SerialPort* port) {
    delete port;
}

void SetXferFileOpenFunctionPtr(XferFileOpenFunction hook) {
    openHook = hook;
}

FILE* XferOpenReceivedFile(XferState* state, char* name, int mode) {
    return openHook ? openHook(state, name, mode) : _DefaultXferFileOpenFunction(state, name, mode);
}

namespace {

std::vector<std::string> splitPath(const std::string& path) {
    std::vector<std::string> parts;
    size_t start = 0;
    // The bound includes size() so that a path ending in a slash or an empty one still ends
    // cleanly; empty parts are dropped. "a//./b" gives a and b.
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string::npos) slash = path.size();
        std::string part = path.substr(start, slash - start);
        if (!part.empty() && part != ".") parts.push_back(part);
        start = slash + 1;
    }
    return parts;
}

// A name from the far end: relative, no "..", no control bytes. Without
// full paths only its last part is kept.
bool confinedParts(const char* name, bool fullPath, std::vector<std::string>* parts) {
    for (const char* p = name; *p; ++p)
        if (static_cast<unsigned char>(*p) < 0x20 || *p == 0x7f) return false;
    if (name[0] == '/') return false;
    *parts = splitPath(name);
    if (parts->empty()) return false;
    // Checked before the leading parts are dropped, so "x/../f" is refused even when only "f"
    // would be kept.
    for (const std::string& part : *parts)
        if (part == "..") return false;
    if (!fullPath) parts->erase(parts->begin(), parts->end() - 1);
    return true;
}

int leafFlags(int mode) {
    // O_NOFOLLOW makes a link at the last part fail, and O_NONBLOCK keeps a FIFO there from
    // holding up the open. Append is tested before keep, so it wins when both are set; neither one
    // truncates.
    int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    if (mode & XFER_OPEN_APPEND) return flags | O_APPEND;
    if (mode & XFER_OPEN_KEEP) return flags;
    return flags | O_TRUNC;
}

// Opens the leaf under dir (an open directory or AT_FDCWD), making missing
// directories on the way without following links out of it.
int openUnder(int dir, const std::vector<std::string>& parts, int mode) {
    int at = dir;
    // Each directory is opened relative to the one before, and a link among them fails the open.
    // For "a/b/f", a is opened under dir, b under a, and f is left for the last open. The previous
    // descriptor is closed once the next step has been tried, unless it is the caller's dir.
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        const char* part = parts[i].c_str();
        int next = ::openat(at, part, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0 && errno == ENOENT && ::mkdirat(at, part, 0755) == 0)
            next = ::openat(at, part, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (at != dir) ::close(at);
        if (next < 0) return -1;
        at = next;
    }
    int fd = ::openat(at, parts.back().c_str(), leafFlags(mode), 0644);
    // close may change errno, and the reason that matters is the one from openat.
    int err = errno;
    if (at != dir) ::close(at);
    errno = err;
    return fd;
}

// A path the naming hook chose: missing directories are made, the leaf is
// still not followed when it is a link.
int openFinal(const char* name, int mode) {
    std::string path = name;
    // Starting at 1 skips a leading slash: "/a/b/f" makes "/a", then "/a/b". Results are ignored
    // because a directory may already exist; one that is still missing makes the open fail.
    for (size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1))
        ::mkdir(path.substr(0, slash).c_str(), 0755);
    return ::open(name, leafFlags(mode), 0644);
}

} // namespace

FILE* _DefaultXferFileOpenFunction(XferState* state, char* name, int mode) {
    if (!name || !name[0]) return nullptr;
    int fd = -1;
    if (mode & XFER_NAME_FINAL) {
        fd = openFinal(name, mode);
    } else {
        std::vector<std::string> parts;
        if (!confinedParts(name, (mode & XFER_NAME_FULL_PATH) != 0, &parts)) {
            errno = EACCES;
            return nullptr;
        }
        fd = openUnder(AT_FDCWD, parts, mode);
        if (fd >= 0) {
            std::string used;
            for (const std::string& part : parts)
                used += (used.empty() ? "" : "/") + part;
            XferCopyText(name, 260, used.c_str());
        }
    }
    if (fd < 0) return nullptr;
    struct stat st {};
    // The type is checked on the open descriptor, so it describes the very file that will be
    // written, even if the name has changed hands since.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        errno = EACCES;
        return nullptr;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // fdopen in "wb" mode does not truncate, so a file opened with XFER_OPEN_KEEP still has its
    // content.
    FILE* file = ::fdopen(fd, (mode & XFER_OPEN_APPEND) ? "ab" : "wb");
    if (!file) {
        ::close(fd);
        return nullptr;
    }
    if (state) XferCopyText(state->fileName, int(sizeof state->fileName), name);
    return file;
}
