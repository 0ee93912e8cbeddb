#include "video/font.h"

#include "platform/bounded.h"
#include "platform/fontreg.h"
#include "platform/paths.h"
#include "platform/windir.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// Made at build time by fonts/make_fonts.py.
extern const unsigned char kDecFontImage[];
extern const std::size_t kDecFontSize;
extern const unsigned char kDecFontKey;

namespace {

constexpr int kPathSize = 516;

struct FontState {
    char resourcePath[kPathSize];
    char filePath[kPathSize];
    int registration = -1; // this process's registration of the face
    int localWindows = 0;
};

FontState& state() {
    static FontState s{};
    return s;
}

// The user's own runtime directory ($XDG_RUNTIME_DIR/kelvane, 0700), never
// the shared temporary directory: another user could put a file there first.
std::string FontDirectory() {
    return WindowDirectoryPath();
}

// Only a regular file of our own is removed.
bool IsOwnFile(const char* path) {
    struct stat st;
    return lstat(path, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid();
}

bool WriteAll(int fd, const unsigned char* data, std::size_t size) {
    while (size > 0) {
        ssize_t n = write(fd, data, size);
        if (n <= 0) return false;
        data += n;
        size -= std::size_t(n);
    }
    return true;
}

// Creates path (never over an existing file or link) holding data. False
// with errno EEXIST when the name is taken.
bool WriteNewFile(const char* path, const unsigned char* data, std::size_t size) {
    int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    bool ok = WriteAll(fd, data, size);
    ok = close(fd) == 0 && ok;
    if (!ok) {
        unlink(path);
        errno = EIO;
    }
    return ok;
}

// Each process writes files of its own, so that copies starting and
// ending at the same time never use or remove each other's: the names carry
// the process id and a counter, and a taken name is skipped.
bool WriteFontFiles(FontState& s, const std::string& dir, const std::vector<unsigned char>& image) {
    static unsigned serial = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string stem =
            JoinPath(dir, "decfnt-" + std::to_string(getpid()) + "-" + std::to_string(serial++));
        CopyBounded(s.filePath, sizeof s.filePath, (stem + ".ttf").c_str());
        CopyBounded(s.resourcePath, sizeof s.resourcePath, (stem + ".fon").c_str());
        if (!WriteNewFile(s.filePath, image.data(), image.size())) {
            if (errno == EEXIST) continue;
            return false;
        }
        std::string record = std::string("decfnt\n") + s.filePath + "\n";
        if (WriteNewFile(s.resourcePath, reinterpret_cast<const unsigned char*>(record.data()),
                         record.size()))
            return true;
        int error = errno;
        unlink(s.filePath);
        if (error != EEXIST) return false;
    }
    return false;
}

// Files a copy that was killed left behind: ours, named by a process that
// no longer runs.
void RemoveStaleFontFiles(const std::string& dir) {
    DIR* d = opendir(dir.c_str());
    if (!d) return;
    while (dirent* de = readdir(d)) {
        int pid = 0;
        unsigned serial = 0;
        char ext[5] = {};
        if (std::sscanf(de->d_name, "decfnt-%d-%u.%4s", &pid, &serial, ext) != 3) continue;
        if (pid <= 0 || pid == int(getpid()) ||
            (std::strcmp(ext, "ttf") && std::strcmp(ext, "fon")))
            continue;
        if (kill(pid, 0) == 0 || errno != ESRCH) continue;
        std::string path = JoinPath(dir, de->d_name);
        if (IsOwnFile(path.c_str())) unlink(path.c_str());
    }
    closedir(d);
}

void ForgetPaths(FontState& s) {
    s.filePath[0] = s.resourcePath[0] = 0;
}

void RegisterHere(FontState& s) {
    if (s.registration < 0) s.registration = RegisterFontFile(s.filePath);
}

// Terminal windows of this process are the InstallFont calls not yet
// matched by RemoveFont (registered in the window directory or not); those
// of other copies come from the window directory.
int CountTerminalWindows(const FontState& s) {
    int others = 0;
    for (const ProgramWindow& w : EnumProgramWindows("KelvaneClass"))
        if (w.pid != int(getpid())) ++others;
    return s.localWindows + others;
}

} // namespace

std::size_t DecFontImageSize() {
    return kDecFontSize;
}

void CopyDecFontImage(unsigned char* out) {
    for (std::size_t i = 0; i < kDecFontSize; ++i)
        out[i] = kDecFontImage[i] ^ kDecFontKey;
}

int InstallFont(TerminalContext*) {
    FontState& s = state();
    s.localWindows++;
    if (s.localWindows > 1 && s.filePath[0]) {
        // An earlier window of this process installed it.
        RegisterHere(s);
        return 0;
    }
    std::string dir = FontDirectory();
    if (dir.empty()) return 0;
    RemoveStaleFontFiles(dir);
    std::vector<unsigned char> image(kDecFontSize);
    CopyDecFontImage(image.data());
    if (!WriteFontFiles(s, dir, image)) {
        ForgetPaths(s);
        return 0;
    }
    s.registration = -1;
    RegisterHere(s);
    return 1;
}

int RemoveFont(TerminalContext* ctx) {
    FontState& s = state();
    if (ctx && ctx->emulator) ctx->emulator->windowCount = CountTerminalWindows(s);
    if (s.localWindows > 0) s.localWindows--;
    if (s.localWindows > 0) return 0;
    if (s.registration >= 0) UnregisterFontFile(s.registration);
    s.registration = -1;
    bool had = s.filePath[0] != 0;
    if (had && IsOwnFile(s.resourcePath)) unlink(s.resourcePath);
    if (had && IsOwnFile(s.filePath)) unlink(s.filePath);
    ForgetPaths(s);
    return had ? 1 : 0;
}

const char* DecFontResourcePath() {
    return state().resourcePath;
}
const char* DecFontFilePath() {
    return state().filePath;
}
