// Real peers for tests: a telnet server, a SOCKS 4 server and a serial pty
// pair, each started on loopback in a scratch directory and stopped (with
// everything it forked) when the object goes away.
//
//   TestPeer telnet;
//   if (!telnet.StartTelnet()) GTEST_SKIP() << telnet.Problem();
//   connect to 127.0.0.1:telnet.Port() ...
#pragma once
#include <string>
#include <vector>

class TestPeer {
  public:
    TestPeer();
    ~TestPeer();
    TestPeer(const TestPeer&) = delete;
    TestPeer& operator=(const TestPeer&) = delete;

    // inetutils telnetd behind socat (full option negotiation), running
    // /bin/sh for each connection.
    bool StartTelnet(const std::string& address = "127.0.0.1");
    // OpenSSH's sshd with a fresh host key, key authentication only and
    // local forwarding allowed; SshClientConfig() is an ssh -F file that logs
    // in with the matching user key.
    bool StartSshd();
    std::string SshClientConfig() const { return dir_ + "/ssh_config"; }
    // busybox telnetd (a short, eager negotiation); busybox is taken from
    // $KELVANE_BUSYBOX or PATH and must have the telnetd applet.
    bool StartBusyboxTelnet();
    // danted as a SOCKS 4 server that lets loopback clients CONNECT to
    // loopback targets and refuses everything else.
    bool StartSocks4();
    // Two connected pseudo-terminals (raw, no echo); see PtyA() and PtyB().
    bool StartPtyPair();
    // Our hostile host (tests/peers/hostile_host.py): sends each client the
    // bytes given, unchanged, and records what the client sends (Recorded()).
    // With hangUp it closes the connection right after the bytes.
    struct HostilePlay {
        bool hangUp = false;
        int chunk = 0; // bytes per send, 0 for one send
        int pauseMs = 0;
    };
    bool StartHostileHost(const std::string& bytes, const HostilePlay& how);
    bool StartHostileHost(const std::string& bytes) { return StartHostileHost(bytes, {}); }
    // efingerd behind socat: a real finger server answering each query.
    bool StartEfingerd();
    // Our finger server (tests/peers/finger_server.py): records each query
    // line (Recorded()), then sends answer repeat times and closes; silent
    // sends nothing and keeps the connection open.
    struct FingerPlay {
        int repeat = 1;
        bool silent = false;
    };
    bool StartFingerServer(const std::string& answer, const FingerPlay& how);
    // Everything the clients of the hostile host have sent so far.
    std::string Recorded() const;

    // The Hayes modem fixture (tests/peers/hayes_modem.py) with options, on
    // a pty of socat's; PtyB() is the line the program opens. The fixture
    // ending closes the line: the program sees the carrier go.
    bool StartHayesModem(const std::vector<std::string>& options);

    // Ends the peer: SIGTERM to its process group, SIGKILL after 5 s.
    void Stop();

    int Port() const { return port_; }
    const std::string& PtyA() const { return ptyA_; }
    const std::string& PtyB() const { return ptyB_; }
    int Pid() const { return pid_; }
    // Why a Start... call failed (a missing program, a peer that did not
    // come up); the peer's own error output is in Log().
    const std::string& Problem() const { return problem_; }
    std::string Log() const;
    const std::string& Directory() const { return dir_; }

  private:
    bool launch(const std::vector<std::string>& argv);
    bool startListening(const std::vector<std::string>& argv);
    bool fail(const std::string& why);
    std::string dir_;
    std::string ptyA_, ptyB_;
    std::string problem_;
    int port_ = 0;
    std::string address_ = "127.0.0.1";
    int pid_ = 0;
};

// A program in PATH (or an absolute path that is executable); empty if none.
std::string FindProgram(const std::string& name);
// A TCP port on 127.0.0.1 that was free a moment ago.
int FreeLoopbackPort();
// True when something listens on 127.0.0.1:port (read from /proc/net/tcp,
// so checking makes no connection to the peer).
bool LoopbackPortListening(int port, const char* address = "127.0.0.1");
