// Kermit packets from the far end: the input's first byte picks text or
// binary; the rest is the line. It goes through the packet reader (every
// frame taken with each check type, its data decoded with each prefixing
// choice, read as send-init fields and agreed on) and then, through a pipe
// standing in for the line, through the whole receiver, whose files go to
// /dev/null.
#include "libs/zel500/kermit_packet.h"
#include "libs/zel500/serial_port.h"
#include "libs/zel500/xfer.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

constexpr size_t kMostLineBytes = 60000; // stays inside one pipe buffer

void readFrames(const uint8_t* data, size_t size) {
    KermitReader reader;
    KermitLink links[2];
    links[1].qbin = '&';
    links[1].rept = '~';
    for (size_t i = 0; i < size; ++i) {
        if (reader.Feed(data[i]) != KermitReader::FRAME) continue;
        for (int chkt = 1; chkt <= 3; ++chkt) {
            KermitPacket p;
            if (!KermitTakeFrame(reader, chkt, &p)) continue;
            if (p.seq < 0 || p.seq > 63 || p.data.size() > size_t(KERMIT_MAX_READ)) std::abort();
            for (const KermitLink& link : links) {
                std::string out;
                if (KermitDecode(p.data, link, &out) && out.size() > p.data.size() * 94)
                    std::abort();
            }
            KermitParams theirs = KermitParseParams(p.data);
            KermitLink agreed = KermitNegotiate(KermitParams{}, theirs);
            if (agreed.sendData < 8 || agreed.sendData > KERMIT_MAX_LONG) std::abort();
        }
    }
}

FILE* toNowhere(XferState*, char*, int) {
    return std::fopen("/dev/null", "wb");
}

void receive(const uint8_t* data, size_t size, int mode) {
    int fds[2];
    if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) return;
    size = std::min(size, kMostLineBytes);
    if (size && write(fds[1], data, size) != ssize_t(size)) std::abort();
    close(fds[1]);
    SerialPort port;
    port.handle = fds[0]; // answers written here fail, which the receiver survives
    SetXferFileOpenFunctionPtr(toNowhere);
    int r = KermitReceiveWithOptions(&port, nullptr, nullptr, mode, 0);
    if (r > 0) std::abort();
    SetXferFileOpenFunctionPtr(nullptr);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    int mode = (data[0] & 1) ? XFER_KERMIT_TEXT : 0;
    readFrames(data + 1, size - 1);
    receive(data + 1, size - 1, mode);
    return 0;
}
