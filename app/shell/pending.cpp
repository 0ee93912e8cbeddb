// Stand-ins listed in pending.h. Each records its call and does nothing else.
#include "app/shell/pending.h"

#include "platform/types.h"

#include <algorithm>

std::vector<std::string>& PendingCalls() {
    static std::vector<std::string> calls;
    return calls;
}

bool PendingCalled(const char* name) {
    const auto& c = PendingCalls();
    // Compares the text and not the pointers, and needs an exact match including case.
    return std::find(c.begin(), c.end(), name) != c.end();
}

namespace {
int note(const char* name, int result = 0) {
    PendingCalls().emplace_back(name);
    return result;
}
} // namespace

// The recorded name must be spelled like the function, since PendingCalled finds the call by it.
int ScriptEvent(TerminalContext*, WPARAM, LPARAM) {
    return note("ScriptEvent");
}

int SelectDefaultPrinter(TerminalContext*) {
    return note("SelectDefaultPrinter");
}
int FlushPrinterData(TerminalContext*) {
    return note("FlushPrinterData");
}
int HandlePrinterControl(TerminalContext*, LPARAM) {
    return note("HandlePrinterControl");
}
int PrintBufferFull(TerminalContext*) {
    return note("PrintBufferFull");
}
int SmartPrintAtExit(TerminalContext*) {
    return note("SmartPrintAtExit");
}
int StopPrinterLogging(TerminalContext*) {
    return note("StopPrinterLogging");
}

int InitTapi(TerminalContext*) {
    return note("InitTapi");
}
int ShutdownTapi(TerminalContext*) {
    return note("ShutdownTapi");
}
int EndDde(TerminalContext*) {
    return note("EndDde");
}

int StartPendingTransfer(TerminalContext*) {
    return note("StartPendingTransfer");
}
int StartTransferCommand(TerminalContext*, int) {
    return note("StartTransferCommand");
}
int ToggleAsciiReceive(TerminalContext*) {
    return note("ToggleAsciiReceive");
}
// The list of files is neither read nor kept, so it remains entirely the caller's.
int CollectDroppedFiles(TerminalContext*, const std::vector<std::string>*) {
    return note("CollectDroppedFiles");
}
