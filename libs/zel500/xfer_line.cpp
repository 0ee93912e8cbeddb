#include "libs/zel500/xfer_line.h"

#include <algorithm>
#include <cstring>

bool XferLine::Write(const unsigned char* bytes, int count) {
    while (count > 0 && !failed_) {
        if (outLen_ == int(sizeof out_) && !Flush()) return false;
        int n = std::min(count, int(sizeof out_) - outLen_);
        std::memcpy(out_ + outLen_, bytes, size_t(n));
        outLen_ += n;
        bytes += n;
        count -= n;
    }
    return !failed_;
}

bool XferLine::Write(const char* text) {
    return Write(reinterpret_cast<const unsigned char*>(text), int(std::strlen(text)));
}

bool XferLine::Flush() {
    if (failed_) return false;
    if (outLen_ == 0) return true;
    int n = port_->WriteBytes(out_, outLen_);
    if (n != outLen_) failed_ = true;
    outLen_ = 0;
    return !failed_;
}

int XferLine::Refill(int ms) {
    inPos_ = inLen_ = 0;
    int n = port_->Read(in_, int(sizeof in_));
    if (n <= 0) {
        if (ms <= 0) {
            if (port_->handle < 0 && port_->channelSocket < 0) return LINE_HUNG_UP;
            return LINE_TIMEOUT;
        }
        int first = port_->ReadByteWait(ms);
        if (first < 0) return first;
        in_[0] = static_cast<unsigned char>(first);
        n = 1 + std::max(0, port_->Read(in_ + 1, int(sizeof in_) - 1));
    }
    inLen_ = n;
    return in_[inPos_++];
}

void XferLine::Purge(int quietMs, int maxMs) {
    inPos_ = inLen_ = 0;
    long end = ElapsedTime() + maxMs;
    while (ElapsedTime() < end) {
        int r = port_->ReadByteWait(quietMs);
        if (r < 0) break;
        // A far end that never pauses must not hold us past maxMs.
        unsigned char sink[1024];
        while (ElapsedTime() < end && port_->Read(sink, int(sizeof sink)) > 0) {
        }
    }
}

int XferLine::Idle() {
    long now = ElapsedTime();
    if (now - lastIdle_ < 50) return 0;
    lastIdle_ = now;
    return PortIdle(port_) == PORT_GAVE_UP ? LINE_GAVE_UP : 0;
}

void XferCopyText(char* out, int size, const char* text) {
    if (size <= 0) return;
    int n = 0;
    while (text && text[n] && n < size - 1) {
        out[n] = text[n];
        ++n;
    }
    out[n] = 0;
}
