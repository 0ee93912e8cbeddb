// lrzsz's sz and rz on one end of a pty pair (or a socket) for the Zmodem
// tests and the benchmark: started with argument vectors, stopped by pid.
#pragma once
#include "libs/zel500/serial_port.h"
#include "libs/zel500/xfer.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace zmpeer {

// A started program; killed when forgotten.
class Child {
  public:
    Child() = default;
    Child(Child&& o) noexcept : pid_(o.pid_) { o.pid_ = 0; }
    Child& operator=(Child&& o) noexcept {
        std::swap(pid_, o.pid_);
        return *this;
    }
    ~Child() { Kill(); }

    // argv[0] is looked up in PATH; in and out become stdin and stdout.
    static Child Start(const std::vector<std::string>& argv, int in, int out,
                       const std::string& cwd = "") {
        Child c;
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, in, 0);
        posix_spawn_file_actions_adddup2(&fa, out, 1);
        posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
        if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&fa, cwd.c_str());
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        pid_t pid = 0;
        if (posix_spawnp(&pid, args[0], &fa, nullptr, args.data(), environ) == 0) c.pid_ = pid;
        posix_spawn_file_actions_destroy(&fa);
        return c;
    }

    // The exit status, or -1 when it was still running after ms (then
    // killed). Meanwhile what comes on drain is read and dropped, as a
    // terminal would: a far end whose last bytes cannot leave never ends.
    int Wait(int ms, SerialPort* drain = nullptr) {
        if (pid_ <= 0) return -1;
        for (long end = ElapsedTime() + ms;;) {
            int status = Poll();
            if (status >= 0) return status;
            if (ElapsedTime() >= end) {
                Kill();
                return -1;
            }
            Drain(drain, 10);
        }
    }
    // The exit status once it has ended, else -1.
    int Poll() {
        int status = 0;
        if (pid_ <= 0 || waitpid(pid_, &status, WNOHANG) != pid_) return -1;
        pid_ = 0;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    // The exit status once it has exited by itself, -1 when it is still
    // running or was killed by a signal.
    int PollExit() {
        int status = 0;
        if (pid_ <= 0 || waitpid(pid_, &status, WNOHANG) != pid_) return -1;
        pid_ = 0;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    void Signal(int sig) const {
        if (pid_ > 0) ::kill(pid_, sig);
    }
    // SIGKILL, then a bounded wait to reap it: a process the kernel cannot
    // take out of a tty call is left behind rather than hanging the test.
    void Kill() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        for (long end = ElapsedTime() + kReapMs; ElapsedTime() < end;) {
            if (waitpid(pid_, nullptr, WNOHANG) == pid_) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        pid_ = 0;
    }
    bool Running() const { return pid_ > 0; }

    // Reads and drops what port has, for about ms.
    static void Drain(SerialPort* port, int ms) {
        long end = ElapsedTime() + ms;
        int first = port ? port->ReadByteWait(ms) : PORT_HUNG_UP;
        if (first == PORT_TIMEOUT) return;
        if (first < 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            return;
        }
        unsigned char sink[4096];
        while (ElapsedTime() < end && port->Read(sink, int(sizeof sink)) > 0) {
        }
    }

  private:
    static constexpr int kReapMs = 5000;
    pid_t pid_ = 0;
};

// sz on the pty at path: its output goes through a pipe and cat, because
// sz flushes the terminal after its final "OO" and on a pty that may
// discard it. cat ends when sz does (no one else holds the pipe's write
// end); while cat waits to write the tty it holds the tty's write lock,
// which sz's own tcsetattr needs, so cat is always stopped first.
struct SzOnPty {
    Child sz, cat;
    bool Start(const std::string& pty, const std::vector<std::string>& args,
               const std::string& cwd = "") {
        int tty = ::open(pty.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (tty < 0) return false;
        int p[2];
        if (pipe2(p, O_CLOEXEC) != 0) {
            ::close(tty);
            return false;
        }
        std::vector<std::string> argv = {"sz", "-q"};
        argv.insert(argv.end(), args.begin(), args.end());
        sz = Child::Start(argv, tty, p[1], cwd);
        cat = Child::Start({"cat"}, p[0], tty);
        ::close(p[0]);
        ::close(p[1]);
        ::close(tty);
        return sz.Running() && cat.Running();
    }
    // sz's exit status, or -1 when it was still running after ms; our end
    // is drained meanwhile so that sz's last bytes get out.
    int Wait(int ms, SerialPort* drain) {
        int r = WaitOrStop(ms, drain);
        cat.Wait(2000, drain);
        return r;
    }
    void Stop() {
        cat.Kill();
        sz.Kill();
    }
    ~SzOnPty() { Stop(); }

  private:
    int WaitOrStop(int ms, SerialPort* drain) {
        if (!sz.Running()) return -1;
        for (long end = ElapsedTime() + ms; ElapsedTime() < end;) {
            int r = sz.Poll();
            if (r >= 0) return r;
            Child::Drain(drain, 10);
        }
        // Seen stuck here: cat asleep in its tty write although the pty's
        // far side is read, and sz, done, waiting in tcsetattr for cat's
        // lock. Once cat is gone an sz that had ended its transfer exits by
        // itself; one still sending dies of SIGPIPE, which counts as stuck.
        cat.Kill();
        for (long end = ElapsedTime() + kAfterCatMs; ElapsedTime() < end;) {
            int r = sz.PollExit();
            if (r >= 0 || !sz.Running()) return r;
            Child::Drain(drain, 10);
        }
        Stop();
        return -1;
    }
    static constexpr int kAfterCatMs = 2000;
};

// rz on the pty at path, receiving into cwd.
inline Child RzOnPty(const std::string& pty, const std::vector<std::string>& args,
                     const std::string& cwd) {
    int tty = ::open(pty.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (tty < 0) return {};
    std::vector<std::string> argv = {"rz", "-q"};
    argv.insert(argv.end(), args.begin(), args.end());
    Child c = Child::Start(argv, tty, tty, cwd);
    ::close(tty);
    return c;
}

// Our end of the pair: a port on the pty at path.
inline SerialPort* OpenOurEnd(const std::string& pty) {
    int fd = ::open(pty.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    return PortOpenMSWin32Tapi(fd, 115200, 'N', 8, 1);
}

// size bytes that hold every byte value, the Zmodem specials in runs
// (CAN, XON, XOFF, CR after "@", 0xFF), and random bytes.
inline std::string EveryByte(size_t size, unsigned seed = 7) {
    std::string s;
    s.reserve(size);
    for (int i = 0; i < 256 && s.size() < size; ++i)
        s += char(i);
    const char specials[] = "\x18\x18\x18\x18\x18\x18\x11\x13\x91\x93\x0d\x40\x0d\xff\x7f\x10";
    for (int k = 0; k < 4 && s.size() < size; ++k)
        s.append(specials, std::min(sizeof specials - 1, size - s.size()));
    std::mt19937 rng(seed);
    while (s.size() < size)
        s += char(rng() & 0xff);
    return s;
}

inline XferState* lastState = nullptr;

inline ZmodemSendCodes NoSendCodes() {
    ZmodemSendCodes c{};
    c.noWindow = c.subdirectories = c.fullPath = c.crashRecovery = c.blockBeforeWrite =
        XFER_NOT_SET;
    c.newer = c.newerOrLonger = c.different = c.protect = c.clobber = c.append = XFER_NOT_SET;
    return c;
}

inline ZmodemReceiveCodes NoReceiveCodes() {
    ZmodemReceiveCodes c{};
    c.fullPath = c.crashRecovery = c.blockBeforeWrite = XFER_NOT_SET;
    return c;
}

} // namespace zmpeer
