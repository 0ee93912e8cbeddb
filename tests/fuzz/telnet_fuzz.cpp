// TelnetReceive over random blocks with random splits. The first bytes pick
// the options (FORCELF, binary request, window size); then each chunk is a
// length byte followed by that many bytes of host data.
#include "app/net/telnet.h"
#include "app/net/trace.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

struct Sink {
    long sent = 0;
    long shown = 0;
    int forceLf = 0;
};

TelnetLink linkFor(Sink* s) {
    TelnetLink link{};
    link.owner = s;
    link.send = [](void* o, const unsigned char* b, int n) {
        // An empty or null block aborts, which the fuzzer reports as a crash. Returning n tells
        // the sender that the whole block went out, so partial sends do not occur here.
        if (n <= 0 || !b) std::abort();
        static_cast<Sink*>(o)->sent += n;
        return n;
    };
    link.deliver = [](void* o, const unsigned char* b, int n) {
        if (n <= 0 || n > kTelnetDataSize || !b) std::abort();
        static_cast<Sink*>(o)->shown += n;
    };
    link.forceLf = [](void* o) { return static_cast<Sink*>(o)->forceLf; };
    return link;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static bool traced = TraceOpen("/dev/null");
    (void)traced;
    if (size < 3) return 0;
    auto state = std::make_unique<TelnetState>();
    Sink sink;
    sink.forceLf = data[0] & 1;
    TelnetLink link = linkFor(&sink);
    TelnetStateReset(state.get());
    TelnetStateSetWindowSize(state.get(), data[1], data[2]);
    // Bit 1 picks the long name or an empty one; the high four bits give a second argument of 0 to
    // 15.
    TelnetBuildTerminalType((data[0] & 2) ? "a-terminal-name-longer-than-allowed" : "",
                            data[0] >> 4);
    TelnetGlobal().transferWaitsForBinary = (data[0] >> 2) & 1;
    if (data[0] & 8) TelnetStateRequestBinary(state.get(), &link);
    std::size_t at = 3;
    while (at < size) {
        std::size_t length = data[at++];
        // With 10 bytes left, a length byte of 200 becomes 10. A length of 0 gives an empty block,
        // and the loop still moves on past the length byte.
        if (length > size - at) length = size - at;
        TelnetProcess(state.get(), &link, data + at, int(length));
        // Nothing may stay buffered between blocks.
        if (state->dataCount != 0 || state->replyCount != 0) std::abort();
        if (state->subnegPointer > kTelnetSubnegSize) std::abort();
        state->abortReceive = 0;
        at += length;
    }
    // 255 is telnet's IAC, a data byte that has to be doubled on the wire.
    TelnetStateSendChar(state.get(), &link, 255);
    TelnetStateSendWindowSize(state.get(), &link);
    return 0;
}
