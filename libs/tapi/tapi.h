// Our telephony layer, loaded at run time by name (dlopen) and reached only
// through the entry points below, looked up with dlsym. Its line devices are
// the modems of the [Ports] section of the program's settings file; a
// data-modem line places its call by Hayes dialling on its port.
//
// Calls run to their end inside lineMakeCall (at most kTapiDialSeconds):
// the call's states reach the callback on the caller's thread before
// lineMakeCall returns.
#pragma once
#include <cstdint>

extern "C" {

constexpr std::uint32_t kTapiVersion = 0x00010004;
constexpr int kTapiDialSeconds = 60;

enum : std::uint32_t {
    LINEMEDIAMODE_INTERACTIVEVOICE = 0x04,
    LINEMEDIAMODE_DATAMODEM = 0x10,
    LINE_CALLSTATE = 2,
    LINE_CLOSE = 3,
    LINE_LINEDEVSTATE = 8,
    LINE_REPLY = 12,
    LINECALLSTATE_IDLE = 0x1,
    LINECALLSTATE_BUSY = 0x40,
    LINECALLSTATE_CONNECTED = 0x100,
    LINECALLSTATE_DISCONNECTED = 0x4000,
};

// Error results (negative as signed long).
constexpr long LINEERR_BADDEVICEID = long(0x80000002L - 0x100000000L);
constexpr long LINEERR_INCOMPATIBLEAPIVERSION = long(0x8000000CL - 0x100000000L);
constexpr long LINEERR_CALLUNAVAIL = long(0x80000007L - 0x100000000L);
constexpr long LINEERR_STRUCTURETOOSMALL = long(0x8000004DL - 0x100000000L);
constexpr long LINEERR_INVALPOINTER = long(0x80000035L - 0x100000000L);

using LineCallback = void (*)(std::uint32_t device, std::uint32_t message, std::uintptr_t instance,
                              std::uintptr_t param1, std::uintptr_t param2, std::uintptr_t param3);

// A record the caller sizes: totalSize what it gave, neededSize what the
// layer needs, usedSize what it filled.
struct LineDevCaps {
    std::uint32_t totalSize, neededSize, usedSize;
    std::uint32_t mediaModes;
    char lineName[64];
};

struct LineCallParams {
    std::uint32_t totalSize;
    std::uint32_t bearerMode, minRate, maxRate, mediaMode;
    std::uint32_t reserved[23]; // 112 bytes in all
};

// What lineGetID hands over: for "comm/datamodem" the data is one int, a
// descriptor of the call's port that the caller owns from then on.
struct VarString {
    std::uint32_t totalSize, neededSize, usedSize;
    std::uint32_t stringFormat, stringSize, stringOffset;
};

// instance: the path of the settings file whose [Ports] section lists the
// lines ("COMn=device"; a [Lines] key "COMn=voice" makes a line voice-only).
long lineInitialize(std::uintptr_t* lineApp, const void* instance, LineCallback callback,
                    const char* appName, std::uint32_t* deviceCount);
long lineShutdown(std::uintptr_t lineApp);
long lineNegotiateAPIVersion(std::uintptr_t lineApp, std::uint32_t device, std::uint32_t low,
                             std::uint32_t high, std::uint32_t* version, void* extension);
long lineGetDevCaps(std::uintptr_t lineApp, std::uint32_t device, std::uint32_t version,
                    std::uint32_t extVersion, LineDevCaps* caps);
long lineOpen(std::uintptr_t lineApp, std::uint32_t device, std::uintptr_t* line,
              std::uint32_t version, std::uint32_t extVersion, std::uintptr_t callbackInstance,
              std::uint32_t privileges, std::uint32_t mediaModes, const LineCallParams* params);
long lineClose(std::uintptr_t line);
long lineMakeCall(std::uintptr_t line, std::uintptr_t* call, const char* number,
                  std::uint32_t country, const LineCallParams* params);
long lineDrop(std::uintptr_t call, const char* userInfo, std::uint32_t size);
long lineGetID(std::uintptr_t line, std::uint32_t address, std::uintptr_t call,
               std::uint32_t select, VarString* id, const char* deviceClass);
long lineConfigDialog(std::uint32_t device, void* owner, const char* deviceClass);
}
