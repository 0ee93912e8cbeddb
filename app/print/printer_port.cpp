// The printer port: a device path written byte by byte, for direct
// printing, printer logging and page ejects.
#include "app/print/print.h"
#include "app/print/print_internal.h"
#include "app/session/commands.h"
#include "app/session/session.h"
#include "app/session/session_control.h"
#include "app/session/strings.h"
#include "platform/profile.h"
#include "video/context.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* kDefaultPort = "/dev/usb/lp0";

std::string portPath(const TerminalContext* ctx) {
    return ProfileGetText("TERM", "PRINTERPORT", kDefaultPort, ctx->session->iniPath);
}

// Opens an existing file or device for writing without waiting on it: a
// FIFO nobody reads and a device that is not ready fail at once.
int openPort(const std::string& path) {
    if (path.empty()) return -1;
    int fd = open(path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st;
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        close(fd);
        return -1;
    }
    int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

// One byte with one write, as a printer port takes them. A reader that went
// away (a pipe) fails the write instead of ending the program.
bool writeByte(std::FILE* port, unsigned char b) {
    int fd = fileno(port);
    sigset_t pipe, old;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, &old);
    ssize_t n;
    do
        n = ::write(fd, &b, 1);
    while (n < 0 && errno == EINTR);
    if (n < 0 && errno == EPIPE) {
        struct timespec none {};
        sigtimedwait(&pipe, nullptr, &none);
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    return n == 1;
}

void checkLogging(TerminalContext* ctx, bool on) {
    if (GetSessionHooks().checkMenuItem)
        GetSessionHooks().checkMenuItem(ctx, CMD_PRINTER_LOGGING, on);
}

} // namespace

int PrinterPortOpen(TerminalContext* ctx) {
    EmulatorState* es = ctx->emulator;
    if (es->logFile) return 1;
    int fd = openPort(portPath(ctx));
    std::FILE* port = fd >= 0 ? fdopen(fd, "wb") : nullptr;
    if (!port) {
        if (fd >= 0) close(fd);
        PrintMessage(ctx, IDS_PRINTER_OPEN_ERROR);
        return 0;
    }
    // Unbuffered: a logged line reaches the printer as it scrolls away.
    std::setvbuf(port, nullptr, _IONBF, 0);
    es->logFile = port;
    es->logging = 1;
    ShowPrinterPicture(ctx, true);
    return 1;
}

void PrinterPortClose(TerminalContext* ctx) {
    EmulatorState* es = ctx->emulator;
    if (es->logFile) std::fclose(es->logFile);
    es->logFile = nullptr;
    es->logging = 0;
    ShowPrinterPicture(ctx, false);
}

int PrintToPort(TerminalContext* ctx, const char* path) {
    bool wasOpen = ctx->emulator->logFile != nullptr;
    std::FILE* in = std::fopen(path, "rb");
    if (!in) {
        PrintMessage(ctx, IDS_FILE_ERROR, path);
        return 0;
    }
    if (!PrinterPortOpen(ctx)) {
        std::fclose(in);
        return 0;
    }
    std::FILE* port = ctx->emulator->logFile;
    bool ok = true;
    int c;
    while (ok && (c = std::fgetc(in)) != EOF)
        ok = writeByte(port, static_cast<unsigned char>(c));
    std::fclose(in);
    if (!wasOpen) PrinterPortClose(ctx);
    if (!ok) PrintMessage(ctx, IDS_PRINTER_WRITE_ERROR);
    return ok ? 1 : 0;
}

int PrintEjectPage(TerminalContext* ctx) {
    bool wasOpen = ctx->emulator->logFile != nullptr;
    if (!PrinterPortOpen(ctx)) return 0;
    bool ok = writeByte(ctx->emulator->logFile, 12);
    if (!wasOpen) PrinterPortClose(ctx);
    if (!ok) PrintMessage(ctx, IDS_PRINTER_WRITE_ERROR);
    return ok ? 1 : 0;
}

void PrinterLoggingToggle(TerminalContext* ctx) {
    if (ctx->emulator->logging) {
        StopPrinterLogging(ctx);
        return;
    }
    if (PrinterPortOpen(ctx)) checkLogging(ctx, true);
}

void StopPrinterLogging(TerminalContext* ctx) {
    if (!ctx->emulator->logging) return;
    PrintEjectPage(ctx);
    PrinterPortClose(ctx);
    checkLogging(ctx, false);
}
