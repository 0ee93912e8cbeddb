#include "video/font.h"

#include "platform/bounded.h"
#include "platform/fontreg.h"
#include "platform/paths.h"
#include "platform/windir.h"

#include <cstdio>
#include <cstring>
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

// The temporary directory as a unique temporary name shows it.
std::string FontDirectory() {
    std::string probe = MakeTempFile("zel");
    if (probe.empty()) return TempDirectory();
    unlink(probe.c_str());
    return DirectoryPart(probe);
}

// Only a regular file of our own is used: the temporary directory is shared
// with other users.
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

// Creates path (never over an existing file or link) holding data.
bool WriteNewFile(const char* path, const unsigned char* data, std::size_t size) {
    int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    bool ok = WriteAll(fd, data, size);
    ok = close(fd) == 0 && ok;
    if (!ok) unlink(path);
    return ok;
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
    std::string dir = FontDirectory();
    CopyBounded(s.resourcePath, sizeof s.resourcePath, JoinPath(dir, "decfnt.fon").c_str());
    CopyBounded(s.filePath, sizeof s.filePath, JoinPath(dir, "decfnt.ttf").c_str());
    s.localWindows++;
    if (access(s.filePath, F_OK) == 0 || access(s.resourcePath, F_OK) == 0) {
        // Another window or copy installed it; registration is per process
        // here, so this process still needs the face.
        if (IsOwnFile(s.filePath)) RegisterHere(s);
        return 0;
    }
    std::vector<unsigned char> image(kDecFontSize);
    CopyDecFontImage(image.data());
    if (!WriteNewFile(s.filePath, image.data(), image.size())) return 0;
    std::string record = std::string("decfnt\n") + s.filePath + "\n";
    if (!WriteNewFile(s.resourcePath, reinterpret_cast<const unsigned char*>(record.data()),
                      record.size())) {
        unlink(s.filePath);
        return 0;
    }
    s.registration = -1;
    RegisterHere(s);
    return 1;
}

int RemoveFont(TerminalContext* ctx) {
    FontState& s = state();
    int windows = CountTerminalWindows(s);
    if (ctx && ctx->emulator) ctx->emulator->windowCount = windows;
    if (s.localWindows > 0) s.localWindows--;
    if (windows != 1) return 0;
    if (s.registration >= 0) UnregisterFontFile(s.registration);
    s.registration = -1;
    if (IsOwnFile(s.resourcePath)) unlink(s.resourcePath);
    if (IsOwnFile(s.filePath)) unlink(s.filePath);
    return 1;
}

const char* DecFontResourcePath() {
    return state().resourcePath;
}
const char* DecFontFilePath() {
    return state().filePath;
}
