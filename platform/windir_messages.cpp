// Messages between processes: one record per message over the receiving
// process's local socket, answered with a result record for a send.
#include "platform/process.h"
#include "platform/windir.h"
#include "platform/windir_internal.h"
#include "platform/window.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr std::uint32_t kMagic = 0x314d574b; // "KWM1"
enum : std::uint32_t { kPost = 1, kSend = 2, kShow = 3 };

// Crosses the socket as raw bytes, so both processes must agree on field order and widths. Four
// 32-bit fields and two 64-bit ones make 32 bytes without padding.
struct Request {
    std::uint32_t magic;
    std::uint32_t op;
    std::uint32_t id;
    std::uint32_t msg;
    std::uint64_t wParam;
    std::int64_t lParam;
};
struct Reply {
    std::int64_t result;
    std::uint32_t ok;
    // Fills the record to 16 bytes, so no unset padding is sent.
    std::uint32_t pad;
};
// These sizes are the only framing on the stream: serve waits for 32 bytes, transmit for 16.
static_assert(sizeof(Request) == 32 && sizeof(Reply) == 16);

struct CaseLess {
    bool operator()(const std::string& a, const std::string& b) const {
        return strcasecmp(a.c_str(), b.c_str()) < 0;
    }
};

std::map<std::string, OutsideMessageFilter, CaseLess>& filters() {
    static std::map<std::string, OutsideMessageFilter, CaseLess> f;
    return f;
}

// Windows' numbers of the system commands copies send each other.
constexpr WPARAM kRestore = 0xF120, kMinimize = 0xF020;

// What every window takes: none of these reads its parameters as more than
// numbers.
bool takenByEveryWindow(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NULL) return true;
    if (msg == WM_CLOSE) return wParam == 0 && lParam == 0;
    // The low four bits of a system command are masked off first, so 0xF122 also counts as
    // restore.
    if (msg == WM_SYSCOMMAND)
        return lParam == 0 && ((wParam & 0xFFF0) == kRestore || (wParam & 0xFFF0) == kMinimize);
    return false;
}

// Parameters from another process are integers; the notifications and
// standard messages that carry a pointer would hand us any address, so only
// what the class names passes.
bool acceptedFromOutside(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (takenByEveryWindow(msg, wParam, lParam)) return true;
    // Stands before the filter lookup, so no class filter can let such a message through.
    if (msg < WM_USER && msg != WM_COMMAND) return false;
    auto f = filters().find(GetClassName(hwnd));
    return f != filters().end() && f->second(msg, wParam, lParam);
}

// Asks the kernel who is at the other end instead of relying on anything the peer sends. When the
// answer cannot be had, the peer is refused.
bool peerIsSameUser(QLocalSocket* c) {
    struct ucred cred;
    socklen_t len = sizeof cred;
    if (getsockopt(int(c->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0)
        return false;
    return cred.uid == geteuid();
}

void showLocal(HWND hwnd, int mode) {
    ShowWindow(hwnd, mode);
    // Raising and activating would work against a request to hide or minimise, so these modes end
    // here.
    if (mode == SW_HIDE || mode == SW_MINIMIZE || mode == SW_SHOWMINIMIZED ||
        mode == SW_SHOWMINNOACTIVE)
        return;
    if (QWidget* w = WindowWidget(hwnd)) {
        w->raise();
        w->activateWindow();
    }
}

// Runs on the window thread from serve. The reply keeps ok at 0 when the window is gone or the
// message is refused, so a sender sees both as failure.
Reply perform(const Request& r) {
    Reply out{0, 0, 0};
    HWND hwnd = LocalDirectoryWindow(r.id);
    if (!hwnd) return out;
    if (r.op == kShow) {
        showLocal(hwnd, int(r.wParam));
        out.ok = 1;
    } else if (acceptedFromOutside(hwnd, r.msg, WPARAM(r.wParam), LPARAM(r.lParam))) {
        if (r.op == kPost) out.ok = PostMessage(hwnd, r.msg, WPARAM(r.wParam), LPARAM(r.lParam));
        if (r.op == kSend) {
            out.result = SendMessage(hwnd, r.msg, WPARAM(r.wParam), LPARAM(r.lParam));
            out.ok = 1;
        }
    }
    return out;
}

std::set<QLocalSocket*>& busySockets() {
    static std::set<QLocalSocket*> s;
    return s;
}

// A window procedure run by a send may pump messages and bring us back here
// for the same socket; the outer call goes on reading when it is done.
void serve(QLocalSocket* socket) {
    if (busySockets().count(socket)) return;
    // The procedure called by perform may pump events, and those can delete the socket after a
    // disconnect; the guarded pointer then turns null and both the reply and the loop are skipped.
    QPointer<QLocalSocket> c(socket);
    busySockets().insert(socket);
    // Takes whole records only: of 70 bytes, two records are served and 6 bytes wait for the next
    // readyRead.
    while (c && c->bytesAvailable() >= qint64(sizeof(Request))) {
        Request r;
        if (c->read(reinterpret_cast<char*>(&r), sizeof r) != sizeof r || r.magic != kMagic) {
            c->abort();
            break;
        }
        Reply out = perform(r);
        if (c && r.op != kPost) {
            c->write(reinterpret_cast<const char*>(&out), sizeof out);
            c->flush();
        }
    }
    // Uses the pointer only as a key, so it works even when the socket has been deleted meanwhile.
    busySockets().erase(socket);
}

void acceptConnections(QLocalServer* server) {
    while (QLocalSocket* c = server->nextPendingConnection()) {
        QObject::connect(c, &QLocalSocket::disconnected, c, &QObject::deleteLater);
        if (!peerIsSameUser(c)) {
            c->abort();
            continue;
        }
        QObject::connect(c, &QLocalSocket::readyRead, c, [c] { serve(c); });
        // Bytes may have arrived before readyRead was connected, and no signal would come for
        // them.
        serve(c);
    }
}

// Hands one request to the process of w; fills *reply when one is wanted.
bool transmit(const ProgramWindow& w, const Request& r, Reply* reply, int timeoutMs) {
    // Number 0 names a process without a window, which has nothing to receive a message.
    if (w.pid <= 0 || w.id == 0 || !ProcessRunning(w.pid)) return false;
    std::string path = DirectorySocketPath(w.pid);
    if (path.empty()) return false;
    QLocalSocket s;
    s.connectToServer(QString::fromLocal8Bit(path.c_str()));
    if (!s.waitForConnected(timeoutMs)) return false;
    s.write(reinterpret_cast<const char*>(&r), sizeof r);
    if (!s.waitForBytesWritten(timeoutMs)) return false;
    // A post ends once the bytes are written; it does not learn whether the receiver's filter took
    // the message. A send waits for the reply.
    if (reply) {
        // A stream may deliver the reply in pieces, so it is read only when all 16 bytes are
        // there.
        while (s.bytesAvailable() < qint64(sizeof(Reply)))
            if (!s.waitForReadyRead(timeoutMs)) return false;
        if (s.read(reinterpret_cast<char*>(reply), sizeof *reply) != sizeof *reply) return false;
    }
    s.disconnectFromServer();
    return true;
}

constexpr int kPostTimeoutMs = 5000;

} // namespace

// A null filter removes the entry, which leaves the class with the messages every window takes.
void SetOutsideMessageFilter(const char* className, OutsideMessageFilter filter) {
    if (!className) return;
    if (filter)
        filters()[className] = filter;
    else
        filters().erase(className);
}

bool StartDirectoryServer() {
    static QLocalServer* server = nullptr;
    // Set only after listen has succeeded, so a failed start is tried again at the next
    // registration.
    if (server) return true;
    std::string path = DirectorySocketPath(getpid());
    if (path.empty()) return false;
    QString name = QString::fromLocal8Bit(path.c_str());
    QLocalServer::removeServer(name); // left by an ended process with our pid
    auto* s = new QLocalServer;
    // Has to come before listen, which creates the socket with these access rights.
    s->setSocketOptions(QLocalServer::UserAccessOption);
    if (!s->listen(name)) {
        delete s;
        return false;
    }
    QObject::connect(s, &QLocalServer::newConnection, s, [s] { acceptConnections(s); });
    server = s;
    return true;
}

int PostProgramMessage(const ProgramWindow& w, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Within the process the message goes straight to the window and the class filter is not
    // asked.
    if (w.pid == getpid()) {
        HWND h = LocalDirectoryWindow(w.id);
        return h && PostMessage(h, msg, wParam, lParam) ? 1 : 0;
    }
    Request r{kMagic, kPost, w.id, msg, std::uint64_t(wParam), std::int64_t(lParam)};
    return transmit(w, r, nullptr, kPostTimeoutMs) ? 1 : 0;
}

int SendProgramMessage(const ProgramWindow& w, UINT msg, WPARAM wParam, LPARAM lParam,
                       int timeoutMs, LRESULT* result) {
    if (w.pid == getpid()) {
        HWND h = LocalDirectoryWindow(w.id);
        if (!h) return 0;
        // Runs the procedure directly, so timeoutMs has no effect for our own windows.
        LRESULT r = SendMessage(h, msg, wParam, lParam);
        if (result) *result = r;
        return 1;
    }
    Request r{kMagic, kSend, w.id, msg, std::uint64_t(wParam), std::int64_t(lParam)};
    Reply reply{0, 0, 0};
    // *result is left untouched on failure, whether the message did not arrive or was refused.
    if (!transmit(w, r, &reply, timeoutMs) || !reply.ok) return 0;
    if (result) *result = LRESULT(reply.result);
    return 1;
}

int CloseProgramWindow(const ProgramWindow& w) {
    if (w.id == 0) return ProcessRunning(w.pid) ? TerminateProcess(w.pid) : 0;
    return PostProgramMessage(w, WM_CLOSE, 0, 0);
}

int CloseProgram(int pid) {
    int delivered = 0, windows = 0;
    for (const ProgramWindow& w : EnumProgramWindows(nullptr))
        if (w.pid == pid) {
            windows++;
            delivered |= CloseProgramWindow(w);
        }
    // Only a process without registered windows gets the signal; one whose windows could not be
    // reached does not. With windows, one delivery is enough for 1.
    if (windows == 0) return CloseProgramWindow(ProcessWindow(pid));
    return delivered;
}
