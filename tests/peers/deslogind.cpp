// A deslogin server for tests: answers the version, reads the client's
// "1.00\0name\0user\0", sends an 8-byte challenge, checks the response
// against its own phrase table and then runs a shell on a pseudo-terminal
// with every byte enciphered both ways. Built on OpenSSL's DES directly, so
// it checks the program's library rather than sharing its code.
//
//   deslogind --phrases FILE --port-file FILE [--wire FILE] [--version C]
//             [--challenge-length N] [--joined]
//
// --joined sends the version answer and the challenge in one segment;
// --wire appends every byte as it crossed the socket (both directions).
#include <openssl/des.h>
#include <openssl/rand.h>

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <string>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// parse fills this in before any session is forked, and after that it is only read. Each session
// works from the copy it inherits.
struct Options {
    std::string phrases, portFile, wire;
    char version = '1';
    int challengeLength = 8;
    bool joined = false;
};

Options options;

void logLine(const char* text, const std::string& more = "") {
    std::fprintf(stderr, "deslogind: %s%s\n", text, more.c_str());
}

// Opens and closes the file on each call, in append mode, so separate session processes can add to
// the same file and a reader sees the bytes once the call returns. An empty path turns recording
// off.
void wire(const unsigned char* bytes, size_t n) {
    if (options.wire.empty() || n == 0) return;
    std::ofstream out(options.wire, std::ios::binary | std::ios::app);
    out.write(reinterpret_cast<const char*>(bytes), std::streamsize(n));
}

// Records the bytes before sending, so the wire file may hold some that a failed send never
// delivered. send may take only part of the buffer, hence the loop; MSG_NOSIGNAL makes a vanished
// client a false return instead of a SIGPIPE that would end the process.
bool sendAll(int fd, const unsigned char* bytes, size_t n) {
    wire(bytes, n);
    while (n > 0) {
        ssize_t w = ::send(fd, bytes, n, MSG_NOSIGNAL);
        if (w <= 0) return false;
        bytes += w;
        n -= size_t(w);
    }
    return true;
}

// One byte within 60 s; -1 when the client went or said nothing.
int readByte(int fd) {
    // The 60 s apply to each byte, not to a whole field. Results run from 0 to 255, so a NUL from
    // the client stays distinct from -1.
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 60000) <= 0) return -1;
    unsigned char c;
    if (::recv(fd, &c, 1, 0) != 1) return -1;
    wire(&c, 1);
    return c;
}

// The phrase keeps its inner blanks: "ann  two words" gives the name "ann" and the phrase "two
// words". A repeated name keeps its last phrase, and an unreadable file gives an empty table, so
// every user is refused.
std::map<std::string, std::string> readPhrases() {
    std::map<std::string, std::string> table;
    std::ifstream in(options.phrases);
    std::string line;
    while (std::getline(in, line)) {
        size_t space = line.find_first_of(" \t");
        if (line.empty() || line[0] == '#' || space == std::string::npos) continue;
        size_t start = line.find_first_not_of(" \t", space);
        if (start != std::string::npos) table[line.substr(0, space)] = line.substr(start);
    }
    return table;
}

// Key from a text: its first 32 characters, DES string-to-key.
void keyFromText(const std::string& text, DES_key_schedule* schedule) {
    DES_cblock key;
    DES_string_to_key(text.substr(0, 32).c_str(), &key);
    DES_set_key_unchecked(&key, schedule);
}

// Cipher state for one direction. iv holds the feedback and num the position (0 to 7) in the
// current 8-byte block; both must survive between calls so that the split into reads doesn't
// matter. Calls of 3 and 5 bytes leave num at 0, just as one call of 8 does.
struct Stream {
    DES_key_schedule* keys;
    DES_cblock iv{};
    int num = 0;
    int enc;
    void apply(unsigned char* bytes, size_t n) {
        DES_cfb64_encrypt(bytes, bytes, long(n), keys, &iv, &num, enc);
    }
};

// Runs until either side ends. Bytes from the client are recorded, then deciphered for the shell;
// the shell's output is enciphered, then recorded by sendAll, so the wire file holds ciphertext
// both ways.
void relay(int client, DES_key_schedule* session) {
    int master = -1;
    pid_t child = forkpty(&master, nullptr, nullptr, nullptr);
    if (child < 0) return;
    if (child == 0) {
        setenv("PS1", "$ ", 1);
        setenv("TERM", "vt100", 1);
        execl("/bin/sh", "sh", "-i", static_cast<char*>(nullptr));
        _exit(127);
    }
    // Both directions share the key but start from their own zero iv. One common Stream would mix
    // their feedback and garble both.
    Stream fromClient{session, {}, 0, DES_DECRYPT};
    Stream toClient{session, {}, 0, DES_ENCRYPT};
    unsigned char buffer[4096];
    for (;;) {
        // Rebuilt each turn with revents at 0, so a poll interrupted by a signal falls through
        // both tests and is simply tried again.
        pollfd p[2] = {{client, POLLIN, 0}, {master, POLLIN, 0}};
        if (::poll(p, 2, -1) < 0 && errno != EINTR) break;
        if (p[0].revents) {
            ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            wire(buffer, size_t(n));
            fromClient.apply(buffer, size_t(n));
            if (::write(master, buffer, size_t(n)) != n) break;
        }
        if (p[1].revents) {
            ssize_t n = ::read(master, buffer, sizeof buffer);
            // On Linux this read fails once the shell has exited and nothing else holds the
            // terminal, so a logout ends the loop here.
            if (n <= 0) break;
            toClient.apply(buffer, size_t(n));
            if (!sendAll(client, buffer, size_t(n))) break;
        }
    }
    ::close(master);
    ::kill(child, SIGHUP);
    ::waitpid(child, nullptr, 0);
}

// The three NUL-terminated fields of the client's greeting.
bool readGreeting(int client, std::string fields[3]) {
    for (int i = 0; i < 3; ++i) {
        for (;;) {
            int c = readByte(client);
            // The length is tested before the NUL, so a field may hold at most 255 characters. An
            // empty field is accepted.
            if (c < 0 || fields[i].size() > 255) return false;
            if (c == 0) break;
            fields[i] += char(c);
        }
    }
    return true;
}

void serve(int client) {
    unsigned char challenge[16];
    RAND_bytes(challenge, sizeof challenge);
    unsigned char version = static_cast<unsigned char>(options.version);
    size_t length = size_t(options.challengeLength);
    // Joined mode sends the challenge before the greeting has been read; otherwise it follows the
    // greeting.
    if (options.joined) {
        unsigned char first[1 + sizeof challenge];
        first[0] = version;
        std::memcpy(first + 1, challenge, length);
        sendAll(client, first, 1 + length);
    } else {
        sendAll(client, &version, 1);
    }
    std::string fields[3];
    if (!readGreeting(client, fields)) return logLine("no greeting");
    logLine("greeting ", fields[0] + " " + fields[1] + " " + fields[2]);
    if (!options.joined) {
        usleep(100000); // the challenge in a segment of its own
        sendAll(client, challenge, length);
    }
    // Other lengths only show how a client takes them: the session ends here, since the check
    // below needs exactly one 8-byte DES block.
    if (length != 8) return;
    unsigned char response[8];
    for (unsigned char& b : response) {
        int c = readByte(client);
        if (c < 0) return logLine("no response");
        b = static_cast<unsigned char>(c);
    }
    // Read afresh for each login, so an edited phrase file counts from the next connection on. The
    // lookup uses the third greeting field; the first two are only logged.
    auto table = readPhrases();
    auto found = table.find(fields[2]);
    if (found == table.end()) return logLine("refused unknown user ", fields[2]);
    DES_key_schedule phrase;
    keyFromText(found->second, &phrase);
    DES_cblock in, want, keyBytes;
    std::memcpy(in, challenge, 8);
    // The response is the challenge deciphered, the session key enciphered.
    DES_ecb_encrypt(&in, &want, &phrase, DES_DECRYPT);
    if (std::memcmp(want, response, 8) != 0) return logLine("refused wrong phrase for ", fields[2]);
    // The client can compute this key from the challenge and its phrase, so the key itself never
    // crosses the socket.
    DES_ecb_encrypt(&in, &keyBytes, &phrase, DES_ENCRYPT);
    DES_key_schedule session;
    // The enciphered block has arbitrary parity bits, which the checking variant of this call
    // would reject.
    DES_set_key_unchecked(&keyBytes, &session);
    logLine("accepted ", fields[2]);
    relay(client, &session);
}

bool parse(int argc, char** argv) {
    // Options are taken in pairs, so --joined needs a value too, and only "1" turns it on.
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string a = argv[i], v = argv[i + 1];
        if (a == "--phrases")
            options.phrases = v;
        else if (a == "--port-file")
            options.portFile = v;
        else if (a == "--wire")
            options.wire = v;
        else if (a == "--version")
            options.version = v.empty() ? '1' : v[0];
        else if (a == "--challenge-length")
            options.challengeLength = std::atoi(v.c_str());
        else if (a == "--joined")
            options.joined = v == "1";
        else
            return false;
    }
    // The upper limit is the size of the challenge buffer in serve, which copies and sends this
    // many bytes from it.
    return !options.phrases.empty() && !options.portFile.empty() && options.challengeLength >= 1 &&
           options.challengeLength <= 16;
}

} // namespace

int main(int argc, char** argv) {
    if (!parse(argc, argv)) {
        std::fprintf(stderr, "usage: deslogind --phrases FILE --port-file FILE [...]\n");
        return 2;
    }
    // A test that dies leaves no server behind.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // Lets the kernel reap finished sessions, as the accept loop never waits for them.
    std::signal(SIGCHLD, SIG_IGN);
    int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof a;
    // The port was left at 0, so bind picks a free one and getsockname reads it back.
    if (::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::listen(listener, 4) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &size) != 0)
        return 1;
    // Written under another name and then renamed, so whoever waits for the port file never reads
    // it half written. The socket already listens by then, so a connection can follow at once.
    std::string temp = options.portFile + ".new";
    std::ofstream(temp) << ntohs(a.sin_port) << "\n";
    std::rename(temp.c_str(), options.portFile.c_str());
    for (;;) {
        int client = ::accept(listener, nullptr, nullptr);
        if (client < 0) continue;
        if (::fork() == 0) {
            ::close(listener);
            serve(client);
            ::close(client);
            // The child must end here, or it would go on into the parent's accept loop.
            _exit(0);
        }
        ::close(client);
    }
}
