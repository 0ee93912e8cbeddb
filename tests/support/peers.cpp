/*
 * Runs real network and serial programs as children of a test and takes them down together with
 * what they forked. The starters look up their programs, write keys, configuration or data into
 * the scratch directory where needed, then pass an argument list to launch, directly or through
 * startListening. Readiness comes from the kernel's socket table for network peers and from the
 * log for pty peers. A failed start goes through fail, which keeps the reason and stops what was
 * running. An object tracks a single process group in pid_, so call Stop before starting another
 * peer on it.
 */
#include "tests/support/peers.h"

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <pwd.h>
#include <spawn.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// With the 20 ms polling step this allows 1500 looks. Time spent in the looks themselves is not
// counted, so the real limit is a little longer.
constexpr int kStartTimeoutMs = 30000;

void sleepMs(int ms) {
    usleep(useconds_t(ms) * 1000);
}

// access follows symbolic links, so a link whose target is gone counts as missing. The pty
// starters depend on that for their link names.
bool exists(const std::string& path) {
    return access(path.c_str(), F_OK) == 0;
}

bool runsTelnetd(const std::string& busybox) {
    // "busybox telnetd --help" fails when the applet is missing.
    pid_t pid;
    const char* argv[] = {busybox.c_str(), "telnetd", "--help", nullptr};
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    // posix_spawn does no PATH search, so busybox must already be a usable path, as FindProgram
    // returns it. Failure comes back as the return value, not in errno.
    int rc = posix_spawn(&pid, busybox.c_str(), &fa, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) return false;
    int status = 0;
    waitpid(pid, &status, 0);
    // An exit code has meaning only after a normal exit, hence the order of the tests. Death by a
    // signal counts as having no applet.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// This is a printf format: StartSocks4 fills the %d with the port. A literal percent sign added
// here would have to be doubled.
const char kDantedConf[] = R"(logoutput: stderr
internal: 127.0.0.1 port = %d
external: 127.0.0.1
clientmethod: none
socksmethod: none
user.privileged: root
user.unprivileged: nobody
client pass {
    from: 127.0.0.0/8 to: 0.0.0.0/0
    log: error connect disconnect
}
socks pass {
    from: 127.0.0.0/8 to: 127.0.0.0/8
    command: connect
    protocol: tcp
    log: error connect disconnect
}
socks block {
    from: 0.0.0.0/0 to: 0.0.0.0/0
    log: connect error
}
)";

} // namespace

std::string FindProgram(const std::string& name) {
    // A name with a slash is tested as it stands and PATH is not consulted. StartTelnet uses this
    // to insist on /usr/sbin/telnetd and not some other telnetd.
    if (name.find('/') != std::string::npos) return access(name.c_str(), X_OK) == 0 ? name : "";
    const char* path = std::getenv("PATH");
    // The system directories are appended because a user's PATH often lacks the sbin ones, where
    // daemons live. Coming last, they do not override a match in PATH.
    std::string dirs = std::string(path ? path : "") + ":/usr/sbin:/sbin:/usr/bin:/bin";
    std::stringstream ss(dirs);
    for (std::string d; std::getline(ss, d, ':');) {
        // "/a::/b" splits into "/a", "" and "/b". A shell would take the empty entry as the
        // current directory; here it is skipped.
        if (d.empty()) continue;
        std::string candidate = d + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return "";
}

// Binds to port 0, which lets the kernel choose, and reads the choice back with getsockname. The
// socket is closed before returning, so the port is not reserved for the caller. Returns 0 when a
// step fails.
int FreeLoopbackPort() {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return 0;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    int port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    close(fd);
    return port;
}

bool LoopbackPortListening(int port, const char* address) {
    std::ifstream f("/proc/net/tcp");
    in_addr a{};
    if (inet_pton(AF_INET, address, &a) != 1) return false;
    char want[32];
    // The kernel lists the address as the 32-bit number in host order.
    std::snprintf(want, sizeof want, "%08X:%04X", a.s_addr, port);
    std::string line;
    std::getline(f, line); // header
    while (std::getline(f, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state;
        fields >> slot >> local >> remote >> state;
        if (local == want && state == "0A") return true; // 0A: LISTEN
    }
    return false;
}

TestPeer::TestPeer() {
    const char* base = std::getenv("TMPDIR");
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/kelvane-peer-XXXXXX";
    // mkdtemp replaces the X's in place, so tmpl then holds the real name. On failure dir_ stays
    // empty and the constructor reports nothing; the start calls turn that into a problem later.
    if (mkdtemp(tmpl.data())) dir_ = tmpl;
}

TestPeer::~TestPeer() {
    // The peer must be gone before its directory is, or it could still be writing files there
    // during the removal.
    Stop();
    if (!dir_.empty()) {
        // With an error_code remove_all does not throw on a file system error, which matters
        // inside a destructor.
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
}

// Returns false so that a starter can report and leave in one statement. The scratch directory
// stays until the object goes away, so Log() still works after a failure.
bool TestPeer::fail(const std::string& why) {
    problem_ = why;
    Stop();
    return false;
}

// Reads the file afresh on each call, so a polling caller sees new output. Before the peer has
// been launched the result is empty.
std::string TestPeer::Log() const {
    std::ifstream f(dir_ + "/peer.log");
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// Starts argv in a process group of its own, so Stop() reaches whatever it
// forks; its output goes to peer.log in the scratch directory.
bool TestPeer::launch(const std::vector<std::string>& argv) {
    if (dir_.empty()) return fail("no scratch directory");
    // The pointers refer into argv's strings, which outlive the spawn call. The closing null
    // pointer marks the end of the list for exec.
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::string log = dir_ + "/peer.log";
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // Keeps the peer from reading the terminal or pipe that the test itself has as standard input.
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    // Appending keeps the lines of several forked writers from overwriting each other, and a later
    // launch on the same object adds to the log. The dup2 has to follow, since it copies
    // descriptor 1 as opened here.
    posix_spawn_file_actions_addopen(&fa, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_adddup2(&fa, 1, 2);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // Group 0 means a new group whose id is the child's own pid. Stop depends on this when it
    // signals -pid_.
    posix_spawnattr_setpgroup(&attr, 0);
    sigset_t none;
    sigemptyset(&none);
    // The signal mask is inherited across exec. Starting with an empty one lets Stop's SIGTERM
    // through even if the calling thread has it blocked.
    posix_spawnattr_setsigmask(&attr, &none);
    // Without these flags the group and mask set above would be ignored.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, argv[0].c_str(), &fa, &attr, args.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) return fail("cannot start " + argv[0] + ": " + std::strerror(rc));
    pid_ = pid;
    return true;
}

// The program must stay in the foreground: the end of the launched process before the port shows
// up is a failed start, even if a forked daemon lives on. Hence options such as -D for sshd and -F
// for busybox.
bool TestPeer::startListening(const std::vector<std::string>& argv) {
    if (!launch(argv)) return false;
    for (int waited = 0; waited < kStartTimeoutMs; waited += 20) {
        if (LoopbackPortListening(port_, address_.c_str())) return true;
        int status;
        if (waitpid(pid_t(pid_), &status, WNOHANG) == pid_t(pid_)) {
            // waitpid has just reaped the process, so its id may be reused. Clearing pid_ first
            // keeps the Stop inside fail from signalling an unrelated group.
            pid_ = 0;
            return fail(argv[0] + " ended before listening on port " + std::to_string(port_));
        }
        sleepMs(20);
    }
    return fail(argv[0] + " did not listen on port " + std::to_string(port_));
}

bool TestPeer::StartTelnet(const std::string& address) {
    std::string socat = FindProgram("socat"), telnetd = FindProgram("/usr/sbin/telnetd");
    if (socat.empty()) return fail("socat is not installed");
    if (telnetd.empty()) return fail("/usr/sbin/telnetd is not installed (inetutils-telnetd)");
    port_ = FreeLoopbackPort();
    address_ = address;
    // socat forks a child for each connection, and nofork makes that child become telnetd with the
    // socket as its standard input and output. The children stay in socat's process group, so Stop
    // reaches open sessions too.
    return startListening(
        {socat, "TCP-LISTEN:" + std::to_string(port_) + ",bind=" + address + ",reuseaddr,fork",
         "EXEC:" + telnetd + " -h -E /bin/sh,nofork"});
}

bool TestPeer::StartSshd() {
    std::string sshd = FindProgram("/usr/sbin/sshd"), keygen = FindProgram("ssh-keygen");
    if (sshd.empty() || keygen.empty())
        return fail("/usr/sbin/sshd is not installed (openssh-server)");
    ::mkdir("/run/sshd", 0755); // sshd insists on its privilege-separation directory
    // host_key identifies the server and user_key logs the client in. Both are made anew for each
    // start, inside the scratch directory.
    for (const char* key : {"host_key", "user_key"}) {
        std::string file = dir_ + "/" + key;
        const char* argv[] = {keygen.c_str(), "-q",         "-t",   "ed25519", "-N", "",
                              "-f",           file.c_str(), nullptr};
        pid_t pid = 0;
        int status = 0;
        if (posix_spawn(&pid, argv[0], nullptr, nullptr, const_cast<char**>(argv), environ) != 0 ||
            waitpid(pid, &status, 0) != pid || status != 0)
            return fail("ssh-keygen failed");
    }
    std::ifstream pub(dir_ + "/user_key.pub");
    std::ofstream(dir_ + "/authorized_keys") << pub.rdbuf();
    port_ = FreeLoopbackPort();
    // The temporary stream closes at the end of the statement, so the whole file is on hand before
    // sshd starts. authorized_keys above and the client file below are written the same way.
    std::ofstream(dir_ + "/sshd_config")
        << "Port " << port_ << "\nListenAddress 127.0.0.1\nHostKey " << dir_ << "/host_key\n"
        << "PidFile " << dir_ << "/sshd.pid\nAuthorizedKeysFile " << dir_ << "/authorized_keys\n"
        << "PasswordAuthentication no\nKbdInteractiveAuthentication no\nUsePAM no\n"
        << "StrictModes no\nAllowTcpForwarding local\n";
    // getpwuid gives null for a uid without a passwd entry, as can happen in containers; the name
    // then falls back to root.
    const passwd* me = getpwuid(getuid());
    const char* user = me ? me->pw_name : nullptr;
    // The host key is new each time, so accept-new together with a private known_hosts avoids both
    // a prompt and a clash with the user's own records. BatchMode makes ssh fail instead of asking
    // for input.
    std::ofstream(SshClientConfig())
        << "Host *\n  User " << (user && *user ? user : "root") << "\n  IdentityFile " << dir_
        << "/user_key\n  IdentitiesOnly yes\n  UserKnownHostsFile " << dir_
        << "/known_hosts\n  StrictHostKeyChecking accept-new\n  BatchMode yes\n"
        << "  LogLevel ERROR\n";
    return startListening({sshd, "-D", "-e", "-f", dir_ + "/sshd_config"});
}

bool TestPeer::StartBusyboxTelnet() {
    // The variable may hold a bare name or a path, since FindProgram takes both. Set but empty
    // counts as unset.
    const char* env = std::getenv("KELVANE_BUSYBOX");
    std::string busybox = FindProgram(env && *env ? env : "busybox");
    if (busybox.empty() || !runsTelnetd(busybox)) return fail("no busybox with telnetd");
    port_ = FreeLoopbackPort();
    return startListening({busybox, "telnetd", "-F", "-b", "127.0.0.1", "-p", std::to_string(port_),
                           "-l", "/bin/sh"});
}

bool TestPeer::StartSocks4() {
    std::string danted = FindProgram("danted");
    if (danted.empty()) return fail("danted is not installed (dante-server)");
    port_ = FreeLoopbackPort();
    std::string conf = dir_ + "/danted.conf";
    FILE* f = std::fopen(conf.c_str(), "w");
    if (!f) return fail("cannot write " + conf);
    std::fprintf(f, kDantedConf, port_);
    // Closing flushes the text; danted started earlier could read an empty file.
    std::fclose(f);
    return startListening({danted, "-f", conf, "-p", dir_ + "/danted.pid", "-N", "1"});
}

bool TestPeer::StartPtyPair() {
    std::string socat = FindProgram("socat");
    if (socat.empty()) return fail("socat is not installed");
    ptyA_ = dir_ + "/ttyA";
    ptyB_ = dir_ + "/ttyB";
    // No port is involved, so this uses launch and does its own waiting. The two -d options raise
    // socat's log level far enough to show the notice that the loop below looks for.
    if (!launch(
            {socat, "-d", "-d", "pty,raw,echo=0,link=" + ptyA_, "pty,raw,echo=0,link=" + ptyB_}))
        return false;
    for (int waited = 0; waited < kStartTimeoutMs; waited += 20) {
        // socat reports the transfer loop once both ends are open.
        if (exists(ptyA_) && exists(ptyB_) &&
            Log().find("starting data transfer loop") != std::string::npos)
            return true;
        int status;
        if (waitpid(pid_t(pid_), &status, WNOHANG) == pid_t(pid_)) {
            pid_ = 0;
            return fail("socat ended before making the pty pair");
        }
        sleepMs(20);
    }
    return fail("socat did not make the pty pair");
}

bool TestPeer::StartHostileHost(const std::string& bytes, const HostilePlay& how) {
    std::string python = FindProgram("python3");
    if (python.empty()) return fail("python3 is not installed");
    // launch makes this check too, but the play file is written first, and with an empty dir_ its
    // path would be "/play.bin".
    if (dir_.empty()) return fail("no scratch directory");
    std::string playFile = dir_ + "/play.bin";
    {
        // The inner block closes the stream, and so flushes it, before the script is started to
        // read the file.
        std::ofstream out(playFile, std::ios::binary);
        out << bytes;
        if (!out) return fail("cannot write " + playFile);
    }
    port_ = FreeLoopbackPort();
    std::vector<std::string> argv = {
        python,     std::string(KELVANE_PEERS_DIR) + "/hostile_host.py",
        "--port",   std::to_string(port_),
        "--play",   playFile,
        "--record", dir_ + "/received.bin"};
    if (how.hangUp) argv.push_back("--close");
    // With chunk 0 neither option is passed and pauseMs has no effect. Chunk 1 with pauseMs 5 adds
    // "--chunk 1 --pause-ms 5".
    if (how.chunk > 0) {
        argv.insert(argv.end(), {"--chunk", std::to_string(how.chunk), "--pause-ms",
                                 std::to_string(how.pauseMs)});
    }
    return startListening(argv);
}

bool TestPeer::StartEfingerd() {
    std::string socat = FindProgram("socat"), efingerd = FindProgram("/usr/sbin/efingerd");
    if (socat.empty()) return fail("socat is not installed");
    if (efingerd.empty()) return fail("/usr/sbin/efingerd is not installed (efingerd)");
    port_ = FreeLoopbackPort();
    return startListening({socat,
                           "TCP-LISTEN:" + std::to_string(port_) + ",bind=127.0.0.1,reuseaddr,fork",
                           "EXEC:" + efingerd + " -n -t 10,nofork"});
}

bool TestPeer::StartFingerServer(const std::string& answer, const FingerPlay& how) {
    std::string python = FindProgram("python3");
    if (python.empty()) return fail("python3 is not installed");
    if (dir_.empty()) return fail("no scratch directory");
    std::string answerFile = dir_ + "/answer.bin";
    {
        std::ofstream out(answerFile, std::ios::binary);
        out << answer;
        if (!out) return fail("cannot write " + answerFile);
    }
    port_ = FreeLoopbackPort();
    std::vector<std::string> argv = {
        python,     std::string(KELVANE_PEERS_DIR) + "/finger_server.py",
        "--port",   std::to_string(port_),
        "--answer", answerFile,
        "--record", dir_ + "/received.bin",
        "--repeat", std::to_string(how.repeat)};
    if (how.silent) argv.push_back("--silent");
    return startListening(argv);
}

// The hostile host and the finger server are both told to record to this file. Empty until
// something is there, so tests poll it.
std::string TestPeer::Recorded() const {
    std::ifstream f(dir_ + "/received.bin", std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

bool TestPeer::StartHayesModem(const std::vector<std::string>& options) {
    std::string socat = FindProgram("socat");
    if (socat.empty()) return fail("socat is not installed");
    // The pieces are joined as adjacent literals, so KELVANE_PEERS_DIR must be a string literal.
    std::string command = "/usr/bin/python3 " KELVANE_PEERS_DIR "/hayes_modem.py --tty -";
    for (const std::string& o : options) {
        // socat splits the command at blanks and stops at its own separators.
        if (o.find_first_of(" ,:!'\"\\") != std::string::npos) return fail("option " + o);
        command += " " + o;
    }
    ptyB_ = dir_ + "/line";
    // Two ptys are in play: the program under test opens the one named by link, and the modem
    // script has the other as its standard input and output. socat carries bytes between them.
    if (!launch({socat, "-d", "-d", "pty,raw,echo=0,link=" + ptyB_,
                 "EXEC:" + command + ",pty,raw,echo=0"}))
        return false;
    for (int waited = 0; waited < kStartTimeoutMs; waited += 20) {
        if (exists(ptyB_) && Log().find("hayes modem ready") != std::string::npos) return true;
        int status;
        if (waitpid(pid_t(pid_), &status, WNOHANG) == pid_t(pid_)) {
            pid_ = 0;
            return fail("socat ended before the modem came up");
        }
        sleepMs(20);
    }
    return fail("the modem fixture did not come up");
}

// May be called repeatedly: once pid_ is 0 it does nothing, so the destructor can follow a failed
// start. It blocks for up to about 5 s while the leader shuts down.
void TestPeer::Stop() {
    if (pid_ <= 0) return;
    pid_t group = pid_t(pid_);
    kill(-group, SIGTERM);
    // Wait for the leader to end but leave it unreaped, so the group id stays
    // ours while whatever it forked is killed after it.
    siginfo_t info;
    bool ended = false;
    for (int waited = 0; waited < 5000 && !ended; waited += 20) {
        // With WNOHANG waitid also returns 0 when nothing has ended yet. A si_pid still at zero
        // tells that case from a real exit.
        info.si_pid = 0;
        ended = waitid(P_PID, id_t(group), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
                info.si_pid == group;
        if (!ended) sleepMs(20);
    }
    // Sent even when the leader ended in time, because its children may have outlived SIGTERM. The
    // waitpid after it then reaps the leader and gives up the id.
    kill(-group, SIGKILL);
    int status;
    waitpid(group, &status, 0);
    pid_ = 0;
}
