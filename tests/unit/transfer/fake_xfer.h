// Stand-in protocols for the program side's tests: each Zmodem and Kermit
// call records its arguments and runs the test's script against the port
// and callbacks it was given, so the progress, naming and abort paths run
// without a peer. Channels and file opening are the library's own.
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
};
FakeXfer& Fake();
// Clears the record and the script.
void ResetFake();
// Runs the idle function the way the library's waits do.
int FakeIdle(SerialPort* port);
