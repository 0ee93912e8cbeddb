// Modem calls through the telephony layer (libs/tapi), loaded at start-up
// by name. Without it USETAPI is off for the run and calls use Hayes
// dialling on the port.
#pragma once
#include "platform/types.h"

#include <string>
#include <vector>

struct TerminalContext;

// Loads the layer (libraryPath: nullptr for its installed name); false and
// USETAPI off when it or an entry point is missing.
bool TapiStart(TerminalContext* ctx, const char* libraryPath = nullptr);
void TapiStop(TerminalContext* ctx);
bool TapiLoaded();
// The data-modem lines: names, and the device id of each. The list and the
// device ids differ where lines are skipped; TAPIDEVICE keeps the device
// id, and a list position maps back through ids.
struct TapiLine {
    std::string name;
    int device;
};
std::vector<TapiLine> TapiListLines(TerminalContext* ctx);
void TapiConfigure(HWND window, TerminalContext* ctx);
// Places the call; the port's descriptor, or 0 on failure.
int TapiDial(TerminalContext* ctx, const char* number);
// TapiDial, then the port on the call's descriptor and the reader thread.
bool TapiOpenCall(TerminalContext* ctx, const char* number);
void TapiHangUp(TerminalContext* ctx);
