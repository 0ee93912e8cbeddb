// What the modem code keeps about the one serial line of the program: the
// open port and the reader thread that watches it.
#pragma once
#include "platform/types.h"

#include <atomic>
#include <thread>

class SerialPort;
struct TerminalContext;

struct ModemLine {
    SerialPort* port = nullptr;
    int commHandle = -1; // the port's descriptor
    std::thread readerThread;
    std::atomic<int> readerThreadId{0}; // back to 0 when the thread has ended
    int wakePipe[2] = {-1, -1};         // a byte here ends the thread's wait
};

ModemLine& TheModemLine();

// Starts the thread that wakes window with WM_COMMNOTIFY while the line
// is connected; false (and a message box) when it cannot.
bool ModemStartReader(HWND window, TerminalContext* ctx);
// Ends the thread, dispatching window messages until it has gone.
void ModemStopReader();
