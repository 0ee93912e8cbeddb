/*
 * Runs a private CUPS print server through a Python fixture, points the process's CUPS clients at
 * it, and reads back what was printed. Start spawns the script in its own process group, waits for
 * its ready file and sets the environment; Stop ends the group. The waiting calls poll the output
 * files, since jobs finish at their own pace. The free functions at the end pass a PDF through
 * pdftotext to get its words or its text.
 */
#include "tests/support/print_server.h"

#include "tests/support/peers.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

extern char** environ;

namespace fs = std::filesystem;

namespace {

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Returns the pid, or 0 if the program could not be started. Standard output and error share
// outFile, which is emptied first. argv[0] must be a path, as posix_spawn does not search PATH.
int spawn(const std::vector<std::string>& argv, const std::string& outFile, bool ownGroup) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // A new group lets Stop signal the fixture and its children through -pid_. Short helpers run
    // by output() stay in the test's group.
    if (ownGroup) {
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attr, 0);
    }
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, args[0], &actions, &attr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    return rc == 0 ? int(pid) : 0;
}

// Runs argv to its end and returns what it wrote.
std::string output(const std::vector<std::string>& argv, const std::string& scratch) {
    int pid = spawn(argv, scratch, false);
    if (pid <= 0) return "";
    int status = 0;
    // The file is read after the program has ended, so the text is complete. The exit status is
    // not looked at.
    waitpid(pid, &status, 0);
    return readAll(scratch);
}

} // namespace

PrintServer::~PrintServer() {
    Stop();
    // KELVANE_KEEP_PRINT_SERVER=1 keeps the logs and PDFs for a look.
    const char* keep = std::getenv("KELVANE_KEEP_PRINT_SERVER");
    if (!dir_.empty() && !(keep && *keep == '1')) {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
}

bool PrintServer::Start() {
    char tmpl[] = "/tmp/kelvane-cups-XXXXXX";
    if (!mkdtemp(tmpl)) return problem_ = "no scratch directory", false;
    dir_ = tmpl;
    std::string script = std::string(KELVANE_PEERS_DIR) + "/private_cupsd.py";
    int port = FreeLoopbackPort(), rawPort = FreeLoopbackPort();
    // The first port is released again before the second is asked for, so the kernel may hand out
    // the same number twice.
    if (rawPort == port) rawPort = port + 1;
    pid_ = spawn({"/usr/bin/python3", script, "--dir", dir_, "--port", std::to_string(port),
                  "--raw-port", std::to_string(rawPort)},
                 dir_ + "/fixture.out", true);
    if (pid_ <= 0) return problem_ = "cannot run " + script, false;
    std::string ready;
    // Up to 600 looks 50 ms apart, about 30 s. A missing ready file reads as empty, so the loop
    // goes on until there is content.
    for (int i = 0; i < 600 && ready.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ready = readAll(dir_ + "/ready");
    }
    // Content that does not begin with "ok" is taken as the fixture's own error message. An empty
    // result means time ran out, and the fixture's output is quoted instead.
    if (ready.rfind("ok", 0) != 0) {
        problem_ = ready.empty() ? "the print server fixture did not come up: " +
                                       readAll(dir_ + "/fixture.out")
                                 : ready;
        Stop();
        return false;
    }
    // The queue name follows "ok" and one separator. For "ok PDF\n" the line end is at 6, so
    // substr(3, 3) gives "PDF".
    pdfQueue_ = ready.substr(3, ready.find_first_of("\r\n") - 3);
    // The variables apply to the whole test process and to children started from now on. Stop does
    // not restore them.
    setenv("CUPS_SERVER", (dir_ + "/cups.sock").c_str(), 1);
    // A user's own lpoptions must not choose another default.
    setenv("HOME", dir_.c_str(), 1);
    unsetenv("PRINTER");
    unsetenv("LPDEST");
    return true;
}

void PrintServer::Stop() {
    if (pid_ <= 0) return;
    kill(-pid_, SIGTERM);
    // Gives the fixture about 10 s to shut down after SIGTERM before the whole group is killed.
    for (int i = 0; i < 200; ++i) {
        if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
            pid_ = 0;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    kill(-pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = 0;
}

void PrintServer::KillScheduler() {
    int pid = std::atoi(readAll(dir_ + "/cupsd.pid").c_str());
    // A missing or empty pid file gives 0, and kill with 0 would hit the test's own process group.
    if (pid <= 0) return;
    kill(pid, SIGKILL);
    // Signal 0 sends nothing and merely tests whether the process exists. The wait ends after
    // about 10 s in any case.
    for (int i = 0; i < 200 && kill(pid, 0) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

// Oldest first, with the path deciding between equal times, so back() is the newest. A missing
// directory gives an empty list because the iterator takes an error_code.
std::vector<std::string> PrintServer::Pdfs() const {
    std::vector<std::pair<fs::file_time_type, std::string>> found;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(PdfDir(), ec))
        if (e.path().extension() == ".pdf") found.emplace_back(e.last_write_time(), e.path());
    std::sort(found.begin(), found.end());
    std::vector<std::string> paths;
    for (auto& f : found)
        paths.push_back(f.second);
    return paths;
}

bool PrintServer::WaitForPdfs(std::size_t count, int ms) const {
    std::uintmax_t lastSize = 0;
    int steady = 0;
    for (int waited = 0; waited < ms; waited += 100) {
        auto pdfs = Pdfs();
        if (pdfs.size() >= count) {
            std::error_code ec;
            std::uintmax_t size = fs::file_size(pdfs.back(), ec);
            // cups-pdf writes the file in place: wait until it stops growing
            // and ends like a PDF.
            steady = size == lastSize && size > 0 ? steady + 1 : 0;
            lastSize = size;
            std::string text = readAll(pdfs.back());
            // Sizes seen as 900, 5000, 5000, 5000, 5000 take steady through 0, 0, 1, 2, 3, so the
            // file must hold still for about 300 ms. A change of size starts the count again.
            if (steady >= 3 && text.find("%%EOF") != std::string::npos) return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

bool PrintServer::WaitForRaw(std::size_t size, int ms) const {
    for (int waited = 0; waited < ms; waited += 100) {
        std::error_code ec;
        // The exists test comes first because file_size returns the largest possible value on
        // error, which would pass the comparison.
        if (fs::exists(RawOutput(), ec) && fs::file_size(RawOutput(), ec) >= size) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

std::vector<PdfWord> PdfWords(const std::string& pdf) {
    std::string program = FindProgram("pdftotext");
    if (program.empty()) return {};
    // The scratch file ends in ".bbox", so Pdfs() does not count it although it lies beside the
    // PDF.
    std::string html = output({program, "-bbox", pdf, "-"}, pdf + ".bbox");
    std::vector<PdfWord> words;
    std::regex word(
        R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re");
    // The number stored with each word is its height, yMax minus yMin: 72.5 and 84.5 give 12. The
    // text is kept as matched, so entities such as &amp; are not decoded.
    for (std::sregex_iterator it(html.begin(), html.end(), word), end; it != end; ++it)
        words.push_back({(*it)[5].str(), std::stod((*it)[4].str()) - std::stod((*it)[2].str())});
    return words;
}

std::string PdfText(const std::string& pdf) {
    std::string program = FindProgram("pdftotext");
    if (program.empty()) return "";
    return output({program, "-layout", pdf, "-"}, pdf + ".txt");
}
