// The modem's answers as the Hayes dialogue reads them: the input up to a
// NUL byte is what the modem sends (through a pipe standing in for the
// line); what follows is a settings file whose [Ports] section names the
// COM devices.
#include "libs/zel500/hayes.h"
#include "libs/zel500/port_names.h"
#include "libs/zel500/serial_port.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

constexpr size_t kMostLineBytes = 60000; // stays inside one pipe buffer

void readAnswers(const uint8_t* data, size_t size) {
    int fds[2];
    if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) return;
    size = std::min(size, kMostLineBytes);
    if (size && write(fds[1], data, size) != ssize_t(size)) std::abort();
    close(fds[1]);
    SerialPort port;
    port.handle = fds[0];
    HMWaitForOK(&port, 20, 0);
    char line[81];
    for (;;) {
        int n = HMInputLine(&port, 20, line, sizeof line);
        if (n < 0 && line[0]) std::abort();
        if (n <= 0) break;
        if (n > 80 || int(std::strlen(line)) != n) std::abort();
        HayesClassify(line);
        if (HayesConnectSpeed(line) < 0) std::abort();
    }
}

void readPorts(const uint8_t* data, size_t size) {
    static std::string path = "/tmp/kelvane-fuzz-ports-" + std::to_string(getpid()) + ".ini";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    SetPortSettingsFile(path.c_str());
    for (int com = 0; com <= 9; ++com)
        PortDevicePath(com);
    SetPortSettingsFile("");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const uint8_t* split = static_cast<const uint8_t*>(std::memchr(data, 0, size));
    size_t lineBytes = split ? size_t(split - data) : size;
    readAnswers(data, lineBytes);
    if (split) readPorts(split + 1, size - lineBytes - 1);
    return 0;
}
