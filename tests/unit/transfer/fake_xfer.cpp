/*
 * Replaces four library transfer calls at link time with versions that move no data. Each stores
 * its arguments in one shared record and then hands the port and callbacks to the script held in
 * that record. Record and script outlive a test, so they have to be cleared before the next one
 * counts calls.
 */
#include "tests/unit/transfer/fake_xfer.h"

#include "libs/zel500/serial_port.h"

#include <cstdio>
#include <cstring>

FakeXfer& Fake() {
    static FakeXfer f;
    return f;
}

void ResetFake() {
    Fake() = FakeXfer{};
}

int FakeIdle(SerialPort* port) {
    return PortIdle(port);
}

namespace {
int run(SerialPort* port, XferMessageFunction m, XferProgressFunction p) {
    // Without a script the result is 0, which the program takes as a completed transfer.
    return Fake().script ? Fake().script(port, m, p) : 0;
}
} // namespace

int ZmodemSendWithOptions(SerialPort* port, const char* list, XferMessageFunction m,
                          XferProgressFunction p, const ZmodemSendCodes& codes, int) {
    FakeXfer::Call c;
    c.name = "ZmodemSend";
    // A null list is recorded as empty text, so the two look alike to a test.
    c.fileList = list ? list : "";
    c.sendCodes = codes;
    // Recorded before the script runs, so the call is on the list even while its transfer is going
    // on.
    Fake().calls.push_back(c);
    return run(port, m, p);
}
int ZmodemReceiveWithOptions(SerialPort* port, XferMessageFunction m, XferProgressFunction p,
                             const ZmodemReceiveCodes& codes, int) {
    FakeXfer::Call c;
    c.name = "ZmodemReceive";
    c.receiveCodes = codes;
    Fake().calls.push_back(c);
    return run(port, m, p);
}
int KermitSendWithOptions(SerialPort* port, const char* list, XferMessageFunction m,
                          XferProgressFunction p, int mode, int) {
    FakeXfer::Call c;
    c.name = "KermitSend";
    c.fileList = list ? list : "";
    c.mode = mode;
    Fake().calls.push_back(c);
    return run(port, m, p);
}
int KermitReceiveWithOptions(SerialPort* port, XferMessageFunction m, XferProgressFunction p,
                             int mode, int) {
    FakeXfer::Call c;
    c.name = "KermitReceive";
    c.mode = mode;
    Fake().calls.push_back(c);
    return run(port, m, p);
}
