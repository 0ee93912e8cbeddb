// A stand-in serial library for the program side's tests: each transfer
// call records its arguments and runs the test's script against the
// callbacks it was given, so the progress, naming and abort paths run
// without a peer.
#pragma once
#include "libs/zel500/xfer.h"

#include <functional>
#include <string>
#include <vector>

struct FakeXfer {
    struct Call {
        std::string name;
        std::string fileList;
        ZmodemSendCodes sendCodes{};
        ZmodemReceiveCodes receiveCodes{};
        int mode = -1;
    };
    // What the library does during a transfer call; its result is returned.
    std::function<int(SerialPort* port, XferMessageFunction, XferProgressFunction)> script;
    std::vector<Call> calls;
    XferFileOpenFunction hook = nullptr;
    XferIoFunction io = nullptr;
    int socket = -1;
    int opened = 0, closed = 0;
};
FakeXfer& Fake();
// Clears the record and the script (the naming hook stays, as in the library).
void ResetFake();
// Runs the idle function the way the library's waits do.
int FakeIdle(SerialPort* port);
