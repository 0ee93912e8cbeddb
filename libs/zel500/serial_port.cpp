/*
 * Opens terminal devices as raw, non-blocking ports and moves bytes through them. The open calls
 * share one setup routine that takes over the descriptor, and a failure comes back as a port
 * object with a closed handle and a status. Waiting for a byte fills a read-ahead buffer that
 * plain reads and the waiting count also use, so bytes keep their order whichever call takes them.
 * A port whose channel function is set sends reads, writes, counts and carrier checks to the
 * socket side instead.
 */
#include "libs/zel500/serial_port.h"

#include "libs/zel500/port_names.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

PortIdleFunction idleFunction = nullptr;
int receiveBufferSize = 8192;
int transmitBufferSize = 2048;
constexpr int kLongestBreakMs = 10000;
constexpr int kWriteWaitMs = 5000; // a line that takes nothing for this long is stuck

struct Rate {
    long baud;
    speed_t speed;
};
constexpr Rate kRates[] = {
    {50, B50},         {75, B75},         {110, B110},        {134, B134},       {150, B150},
    {200, B200},       {300, B300},       {600, B600},        {1200, B1200},     {1800, B1800},
    {2400, B2400},     {4800, B4800},     {9600, B9600},      {19200, B19200},   {38400, B38400},
    {57600, B57600},   {115200, B115200}, {230400, B230400},  {460800, B460800}, {500000, B500000},
    {576000, B576000}, {921600, B921600}, {1000000, B1000000}};

bool speedOf(long baud, speed_t* out) {
    for (const Rate& r : kRates)
        if (r.baud == baud) {
            *out = r.speed;
            return true;
        }
    return false;
}

// CMSPAR turns the parity bit into a fixed one: with PARODD it is mark (1), without it space (0).
// Letters other than these mean no parity.
tcflag_t parityFlags(char parity) {
    switch (parity) {
    case 'O':
    case 'o':
        return PARENB | PARODD;
    case 'E':
    case 'e':
        return PARENB;
    case 'M':
    case 'm':
        return PARENB | CMSPAR | PARODD;
    case 'S':
    case 's':
        return PARENB | CMSPAR;
    default:
        return 0;
    }
}

tcflag_t sizeFlag(int dataBits) {
    switch (dataBits) {
    case 5:
        return CS5;
    case 6:
        return CS6;
    case 7:
        return CS7;
    default:
        return CS8;
    }
}

SerialPort* failed(int status, int err) {
    auto* port = new SerialPort;
    port->status = status;
    port->openErrno = err;
    return port;
}

// A port over fd, which it owns from here on.
SerialPort* portOn(int fd, long baud, char parity, int dataBits, int stopBits, bool tapi) {
    auto* port = new SerialPort;
    port->handle = fd;
    port->fromTapi = tapi;
    int lines = 0;
    // A descriptor that refuses the modem-line query is taken for a pseudo-terminal, which changes
    // how Dtr and Carrier answer.
    port->ptyLine = ioctl(fd, TIOCMGET, &lines) != 0;
    int flags = fcntl(fd, F_GETFL);
    // Reads and writes rely on this: they loop until the descriptor has nothing more to give or
    // take, and a blocking one could hang there.
    if (flags >= 0) fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    termios t{};
    if (tcgetattr(fd, &t) != 0) {
        // Close leaves status alone, so the reason set after it stays on the closed port.
        port->Close();
        port->status = PORT_NOT_A_TTY;
        return port;
    }
    cfmakeraw(&t);
    // CLOCAL makes the driver ignore the carrier line and CREAD turns the receiver on; VMIN and
    // VTIME of zero make a read return at once.
    t.c_cflag |= CLOCAL | CREAD;
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    if (tcsetattr(fd, TCSANOW, &t) != 0) {
        port->Close();
        port->status = PORT_SETUP_FAILED;
        return port;
    }
    port->Set(baud, parity, dataBits, stopBits);
    if (port->status != PORT_OK) port->Close();
    return port;
}

} // namespace

SerialPort::~SerialPort() {
    Close();
}

int SerialPort::Write(unsigned char byte) {
    return WriteBytes(&byte, 1) == 1 ? 1 : 0;
}

int SerialPort::WriteBytes(const unsigned char* bytes, int count) {
    if (channelIo) return ChannelWrite(bytes, count);
    if (handle < 0 || count <= 0) return 0;
    int done = 0;
    while (done < count) {
        ssize_t n = ::write(handle, bytes + done, size_t(count - done));
        if (n > 0) {
            done += int(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // EAGAIN means the output queue is full, so the loop waits for room; other errors end the
        // write with the count so far. The wait starts afresh whenever bytes are taken, so a slow
        // line can need longer than kWriteWaitMs overall.
        if (n < 0 && errno != EAGAIN) break;
        pollfd p{handle, POLLOUT, 0};
        if (::poll(&p, 1, kWriteWaitMs) <= 0 || (p.revents & (POLLHUP | POLLERR | POLLNVAL))) break;
    }
    return done;
}

// Can be called again, since the second call finds handle at -1. A channel's socket is only
// forgotten here, not closed, and unread read-ahead bytes are dropped.
void SerialPort::Close() {
    channelSocket = -1;
    if (handle >= 0) ::close(handle);
    handle = -1;
    aheadPos = aheadLen = 0;
}

// Starts from the current settings, so flow control chosen earlier stays. A failure is kept in
// status while the port stays open, and a later good call puts PORT_OK back. On a closed port it
// returns the old status, which preserves the reason for a failed open.
int SerialPort::Set(long baud, char parity, int dataBits, int stopBits) {
    if (handle < 0) return status;
    speed_t speed;
    if (!speedOf(baud, &speed)) return status = PORT_BAD_BAUD;
    termios t{};
    if (tcgetattr(handle, &t) != 0) return status = PORT_SETUP_FAILED;
    cfsetispeed(&t, speed);
    cfsetospeed(&t, speed);
    // The size field must be emptied first: on Linux CS8 has both size bits set, so adding CS7 to
    // it would still give eight bits.
    t.c_cflag &= ~tcflag_t(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB);
    t.c_cflag |= sizeFlag(dataBits) | parityFlags(parity) | (stopBits == 2 ? CSTOPB : 0);
    if (tcsetattr(handle, TCSANOW, &t) != 0) return status = PORT_SETUP_FAILED;
    lineFlags = unsigned(t.c_cflag);
    return status = PORT_OK;
}

namespace {
void changeFlags(int fd, tcflag_t termios::*field, tcflag_t bits, bool on) {
    termios t{};
    if (fd < 0 || tcgetattr(fd, &t) != 0) return;
    if (on)
        t.*field |= bits;
    else
        t.*field &= ~bits;
    tcsetattr(fd, TCSANOW, &t);
}
} // namespace

void SerialPort::XonXoff(bool on) {
    changeFlags(handle, &termios::c_iflag, IXON | IXOFF, on);
}

void SerialPort::RtsCts(bool on) {
    changeFlags(handle, &termios::c_cflag, CRTSCTS, on);
}

// termios has no DTR/DSR handshake; the choice is kept for the caller.
void SerialPort::DtrDsr(bool on) {
    dtrDsr = on;
}

int SerialPort::Dtr(bool on) {
    if (handle < 0 || ptyLine) return 0;
    int bit = TIOCM_DTR;
    return ioctl(handle, on ? TIOCMBIS : TIOCMBIC, &bit) == 0 ? 1 : 0;
}

int SerialPort::BytesWaiting() const {
    if (channelIo) return ChannelBytesWaiting();
    if (handle < 0) return 0;
    int n = 0;
    if (ioctl(handle, FIONREAD, &n) != 0) n = 0;
    // Bytes in ahead have already left the kernel's queue, so FIONREAD misses them: 10 queued,
    // with 3 of 8 read-ahead bytes taken, gives 15.
    return n + (aheadLen - aheadPos);
}

int SerialPort::Read(unsigned char* out, int count) {
    lastCount = 0;
    if (channelIo) return lastCount = ChannelRead(out, count);
    if (handle < 0 || count <= 0) return 0;
    int got = std::min(count, aheadLen - aheadPos);
    if (got > 0) {
        std::memcpy(out, ahead + aheadPos, size_t(got));
        aheadPos += got;
    }
    while (got < count) {
        int want = count - got;
        ssize_t n = ::read(handle, out + got, size_t(want));
        if (n > 0) {
            got += int(n);
            // A short read took all there was: asking again only costs a call.
            if (n < want) break;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        break; // nothing more now, or the line hung up (EIO)
    }
    return lastCount = got;
}

// Each round looks at the read-ahead bytes, then the descriptor, then runs the idle function, then
// checks the clock, so with ms 0 the line is still tried once. handle is tested in each round
// because the idle function may close the port.
int SerialPort::ReadByteWait(int ms) {
    if (channelIo) return ChannelReadByteWait(ms);
    long end = ElapsedTime() + std::max(0, ms);
    for (;;) {
        if (handle < 0) return PORT_HUNG_UP;
        if (aheadPos < aheadLen) return ahead[aheadPos++];
        ssize_t n = ::read(handle, ahead, sizeof ahead);
        if (n > 0) {
            aheadPos = 0;
            aheadLen = int(n);
            continue;
        }
        if (PortIdle(this) == PORT_GAVE_UP) return PORT_GAVE_UP;
        long left = end - ElapsedTime();
        if (left <= 0) return PORT_TIMEOUT;
        // Short slices keep the window's messages flowing through the idle function.
        pollfd p{handle, POLLIN, 0};
        int r = ::poll(&p, 1, int(std::min(left, 20L)));
        if (r > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL))) {
            // Bytes the far end left before it went still count.
            n = ::read(handle, ahead, sizeof ahead);
            if (n <= 0) return PORT_HUNG_UP;
            aheadPos = 0;
            aheadLen = int(n);
        }
    }
}

void SerialPort::Break(int milliseconds) {
    if (handle < 0) return;
    int ms = std::clamp(milliseconds, 0, kLongestBreakMs);
    if (ioctl(handle, TIOCSBRK) != 0) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    ioctl(handle, TIOCCBRK);
}

bool SerialPort::Carrier() const {
    if (channelIo) return channelSocket >= 0;
    if (handle < 0) return false;
    if (ptyLine) {
        pollfd p{handle, POLLIN, 0};
        return !(::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)));
    }
    int lines = 0;
    if (ioctl(handle, TIOCMGET, &lines) != 0) return false;
    return (lines & TIOCM_CD) != 0;
}

void SetDefaultBufferSize(int receive, int transmit) {
    receiveBufferSize = receive;
    transmitBufferSize = transmit;
}

SerialPort* PortOpenMSWin32(int index, long baud, char parity, int dataBits, int stopBits) {
    std::string path = PortDevicePath(index + 1);
    if (path.empty()) return failed(PORT_NO_DEVICE, ENOENT);
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return failed(PORT_NO_DEVICE, errno);
    // Only a character device is opened: a settings slip must not touch a file.
    if (!S_ISCHR(st.st_mode)) return failed(PORT_NOT_A_TTY, ENOTTY);
    // O_NONBLOCK keeps the open from waiting for carrier, and O_NOCTTY keeps the line from
    // becoming the process's controlling terminal.
    int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return failed(PORT_NO_DEVICE, errno);
    if (!isatty(fd)) {
        ::close(fd);
        return failed(PORT_NOT_A_TTY, ENOTTY);
    }
    return portOn(fd, baud, parity, dataBits, stopBits, false);
}

SerialPort* PortOpenMSWin32Tapi(int handle, long baud, char parity, int dataBits, int stopBits) {
    if (handle < 0 || !isatty(handle)) {
        // The descriptor is taken over even on failure, so the caller must not close it again.
        if (handle >= 0) ::close(handle);
        return failed(PORT_NOT_A_TTY, ENOTTY);
    }
    return portOn(handle, baud, parity, dataBits, stopBits, true);
}

void PortClose(SerialPort* port) {
    delete port;
}

void SetPortIdleFunctionPtr(PortIdleFunction idle) {
    idleFunction = idle;
}

int PortIdle(SerialPort* port) {
    return idleFunction ? idleFunction(port) : 0;
}

long ElapsedTime() {
    using namespace std::chrono;
    return long(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

int WriteString(SerialPort* port, const char* text, int length) {
    if (!port || !text) return 0;
    // A length of zero or more is used as given, so embedded NULs go out too.
    int n = length < 0 ? int(std::strlen(text)) : length;
    return port->WriteBytes(reinterpret_cast<const unsigned char*>(text), n);
}

int GetCd(SerialPort* port) {
    return port && port->Carrier() ? 1 : 0;
}
