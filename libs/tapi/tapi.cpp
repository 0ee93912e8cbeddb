/*
 * Turns the modems listed in a settings file into line devices and places calls on them by Hayes
 * dialling. Each handle given out is a plain pointer cast to an integer: lineInitialize makes the
 * App, lineOpen a Line that points to it, lineMakeCall a Call that points to the Line. Nothing
 * counts these references, so calls must be dropped before their line is closed, and lines closed
 * before lineShutdown. The serial port is opened only for a call, and lineGetID then hands out a
 * duplicate of its descriptor.
 */
#include "libs/tapi/tapi.h"

#include "libs/zel500/hayes.h"
#include "libs/zel500/port_names.h"
#include "libs/zel500/serial_port.h"
#include "platform/profile.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// A device's number is its index in App::devices. The list is filled once, in lineInitialize, so
// the numbers hold until lineShutdown.
struct Device {
    int com;
    std::string name;
    bool dataModem;
};

struct App {
    std::string settingsFile;
    LineCallback callback;
    std::vector<Device> devices;
};

struct Line {
    App* app;
    std::uint32_t device;
    std::uintptr_t instance;
    // Null between calls. A port that is set marks the line as taken, even after a busy or
    // unanswered dial, until lineDrop or lineClose.
    SerialPort* port = nullptr;
    bool connected = false;
};

struct Call {
    Line* line;
};

// COMn keys of [Ports], in the file's order: the line devices.
std::vector<Device> devicesOf(const std::string& file) {
    std::vector<Device> out;
    for (const std::string& key : ProfileKeyNames("Ports", file.c_str())) {
        if (key.size() < 4 || strncasecmp(key.c_str(), "COM", 3) != 0) continue;
        char* end = nullptr;
        long com = std::strtol(key.c_str() + 3, &end, 10);
        // The whole rest of the key must be a number: COM3 passes, COM3x stops at the x and is
        // skipped, as are COM0 and COM255.
        if (*end || com < 1 || com > 254) continue;
        std::string media = ProfileGetText("Lines", key.c_str(), "datamodem", file.c_str());
        std::string device = ProfileGetText("Ports", key.c_str(), "", file.c_str());
        // Only the word voice, in upper or lower case, makes a line voice-only; any other value
        // counts as a data modem.
        out.push_back({int(com), key + " " + device, strcasecmp(media.c_str(), "voice") != 0});
    }
    return out;
}

App* appOf(std::uintptr_t handle) {
    return reinterpret_cast<App*>(handle);
}

void closePort(Line* line) {
    if (line->port) PortClose(line->port);
    line->port = nullptr;
    line->connected = false;
}

// Dials on the line's modem and waits for the answer; the call's state.
std::uint32_t dial(Line* line, const char* number) {
    const Device& d = line->app->devices[line->device];
    SetPortSettingsFile(line->app->settingsFile.c_str());
    // The port argument is one less than the COM number, so COM1 opens as 0.
    line->port = PortOpenMSWin32(d.com - 1, 115200, 'N', 8, 1);
    // A failed open is told by a negative status; closePort then clears the pointer, so the line
    // can take another call.
    if (line->port->status < 0) {
        closePort(line);
        return LINECALLSTATE_DISCONNECTED;
    }
    HMReset(line->port);
    // The outcome is not looked at: a modem that stays silent for 2 s is dialled all the same.
    HMWaitForOK(line->port, 2000, 0);
    HMDial(line->port, number);
    // The limit starts once the dial command is out. A second without text gives an empty line,
    // which classifies as HAYES_OTHER and keeps the loop going, as do the echoed command and
    // RINGING.
    long end = ElapsedTime() + kTapiDialSeconds * 1000L;
    char text[81];
    while (ElapsedTime() < end) {
        int n = HMInputLine(line->port, 1000, text, sizeof text);
        if (n < 0) break;
        switch (HayesClassify(text)) {
        case HAYES_CONNECT:
            line->connected = true;
            return LINECALLSTATE_CONNECTED;
        case HAYES_BUSY:
            return LINECALLSTATE_BUSY;
        case HAYES_NO_CARRIER:
        case HAYES_NO_DIALTONE:
        case HAYES_NO_ANSWER:
        case HAYES_ERROR:
            return LINECALLSTATE_DISCONNECTED;
        default:
            break;
        }
    }
    return LINECALLSTATE_DISCONNECTED;
}

} // namespace

extern "C" {

long lineInitialize(std::uintptr_t* lineApp, const void* instance, LineCallback callback,
                    const char*, std::uint32_t* deviceCount) {
    if (!lineApp || !deviceCount || !instance) return LINEERR_INVALPOINTER;
    auto* app = new App;
    app->settingsFile = static_cast<const char*>(instance);
    app->callback = callback;
    app->devices = devicesOf(app->settingsFile);
    *lineApp = reinterpret_cast<std::uintptr_t>(app);
    *deviceCount = std::uint32_t(app->devices.size());
    return 0;
}

long lineShutdown(std::uintptr_t lineApp) {
    delete appOf(lineApp);
    return 0;
}

long lineNegotiateAPIVersion(std::uintptr_t lineApp, std::uint32_t device, std::uint32_t low,
                             std::uint32_t high, std::uint32_t* version, void*) {
    App* app = appOf(lineApp);
    if (!app || device >= app->devices.size()) return LINEERR_BADDEVICEID;
    // Succeeds when the one version spoken here lies within low to high, both ends included.
    if (low > kTapiVersion || high < kTapiVersion) return LINEERR_INCOMPATIBLEAPIVERSION;
    if (version) *version = kTapiVersion;
    return 0;
}

long lineGetDevCaps(std::uintptr_t lineApp, std::uint32_t device, std::uint32_t, std::uint32_t,
                    LineDevCaps* caps) {
    App* app = appOf(lineApp);
    if (!app || device >= app->devices.size()) return LINEERR_BADDEVICEID;
    // The caller must set totalSize beforehand to at least the record's 80 bytes; nothing is
    // written to a smaller one.
    if (!caps || caps->totalSize < sizeof(LineDevCaps)) return LINEERR_STRUCTURETOOSMALL;
    const Device& d = app->devices[device];
    caps->neededSize = caps->usedSize = sizeof(LineDevCaps);
    caps->mediaModes = d.dataModem ? LINEMEDIAMODE_DATAMODEM : LINEMEDIAMODE_INTERACTIVEVOICE;
    std::snprintf(caps->lineName, sizeof caps->lineName, "%s", d.name.c_str());
    return 0;
}

long lineOpen(std::uintptr_t lineApp, std::uint32_t device, std::uintptr_t* line, std::uint32_t,
              std::uint32_t, std::uintptr_t callbackInstance, std::uint32_t,
              std::uint32_t mediaModes, const LineCallParams*) {
    App* app = appOf(lineApp);
    if (!app || device >= app->devices.size()) return LINEERR_BADDEVICEID;
    if (!line) return LINEERR_INVALPOINTER;
    if ((mediaModes & LINEMEDIAMODE_DATAMODEM) && !app->devices[device].dataModem)
        return LINEERR_CALLUNAVAIL;
    *line = reinterpret_cast<std::uintptr_t>(new Line{app, device, callbackInstance});
    return 0;
}

long lineClose(std::uintptr_t handle) {
    auto* line = reinterpret_cast<Line*>(handle);
    if (!line) return LINEERR_INVALPOINTER;
    closePort(line);
    delete line;
    return 0;
}

long lineMakeCall(std::uintptr_t handle, std::uintptr_t* call, const char* number, std::uint32_t,
                  const LineCallParams*) {
    auto* line = reinterpret_cast<Line*>(handle);
    if (!line || !call || !number) return LINEERR_INVALPOINTER;
    if (line->port) return LINEERR_CALLUNAVAIL; // one call per line
    *call = reinterpret_cast<std::uintptr_t>(new Call{line});
    // The handle is stored before dialling, so it is already in *call when the callback runs.
    std::uint32_t state = dial(line, number);
    if (line->app->callback)
        line->app->callback(line->device, LINE_CALLSTATE, line->instance, state, 0, 0);
    return 1; // the request's id
}

long lineDrop(std::uintptr_t handle, const char*, std::uint32_t) {
    auto* call = reinterpret_cast<Call*>(handle);
    if (!call) return LINEERR_INVALPOINTER;
    // DTR has to fall before closePort, which clears the pointer; modems commonly hang up when it
    // drops.
    if (call->line->port) call->line->port->Dtr(false);
    closePort(call->line);
    delete call;
    return 1;
}

long lineGetID(std::uintptr_t, std::uint32_t, std::uintptr_t handle, std::uint32_t, VarString* id,
               const char* deviceClass) {
    auto* call = reinterpret_cast<Call*>(handle);
    if (!call || !id || !deviceClass) return LINEERR_INVALPOINTER;
    if (std::strcmp(deviceClass, "comm/datamodem") != 0) return LINEERR_CALLUNAVAIL;
    if (!call->line->connected || !call->line->port) return LINEERR_CALLUNAVAIL;
    std::uint32_t needed = sizeof(VarString) + sizeof(int);
    id->neededSize = needed;
    if (id->totalSize < needed) return 0; // the caller asks again with room
    // The duplicate is a descriptor of its own, so it stays open when the line's port is closed.
    int fd = ::dup(call->line->port->handle);
    id->stringFormat = 1;
    id->stringSize = sizeof(int);
    id->stringOffset = sizeof(VarString);
    std::memcpy(reinterpret_cast<char*>(id) + sizeof(VarString), &fd, sizeof fd);
    id->usedSize = needed;
    return 0;
}

// The lines have nothing of their own to set: the port settings are the host's.
long lineConfigDialog(std::uint32_t, void*, const char*) {
    return 0;
}
}
