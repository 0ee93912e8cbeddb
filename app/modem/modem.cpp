// The modem connection: the port from the host's settings, the setup
// string, dialling and its result lines, the bytes both ways, hang-up.
#include "app/modem/modem.h"

#include "app/modem/modem_line.h"
#include "app/modem/tapi.h"
#include "app/net/trace.h"
#include "app/session/session.h"
#include "app/session/session_control.h"
#include "app/session/strings.h"
#include "libs/zel500/hayes.h"
#include "libs/zel500/port_names.h"
#include "libs/zel500/serial_port.h"
#include "platform/msgbox.h"
#include "platform/window.h"
#include "video/context.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr const char* kModemTestHost = "Modem Test";
constexpr int kReadChunk = 2048;
// A flood of bytes is shown in slices, so the window keeps answering.
constexpr int kMostChunksPerNotify = 32;
constexpr long kCommandWaitMs = 4000;
constexpr int kNoModemPort = 255;
// Bit 0 is clear in this value, so ModemOnCommNotify does not take it for received data.
enum : LPARAM { LINE_DROPPED = 32 };

// Null while no port is open. Waits pump window messages, which can end the connection, so callers
// ask again after one instead of keeping the pointer.
SerialPort* openPort() {
    return TheModemLine().port;
}

// USETAPI with the telephony layer loaded; without it calls go by Hayes dialling.
bool tapiInUse(const TerminalContext* ctx) {
    return ctx->session->useTapi && TapiLoaded();
}

long openingBaud(const TerminalContext* ctx) {
    return ctx->baud == 128000 ? 115200 : ctx->baud;
}

// The setting indexes the letters, so 2 gives 'E'; a value outside 0 to 4 falls back to no parity.
char parityLetter(int parity) {
    static const char letters[] = {'N', 'O', 'E', 'M', 'S'};
    return parity >= 0 && parity < 5 ? letters[parity] : 'N';
}

// The setting is a code, not a count: 0 means one stop bit, while 1 and 2 both ask for two.
int stopBitsOf(const TerminalContext* ctx) {
    return ctx->stopBits == 1 || ctx->stopBits == 2 ? 2 : 1;
}

int dataBitsOf(const TerminalContext* ctx) {
    return ctx->byteSize >= 5 && ctx->byteSize <= 8 ? ctx->byteSize : 8;
}

// Does nothing harmful when no port is open. The reader works on this port, so connection code
// stops it before coming here.
void closePort() {
    ModemLine& line = TheModemLine();
    if (line.port) PortClose(line.port);
    line.port = nullptr;
    line.commHandle = -1;
}

// Why the port did not open, in the words the user can act on.
void portFailure(HWND window, const TerminalContext* ctx, const SerialPort* port) {
    // The port object carries the reason, so it must still be open to reading: callers close it
    // after this returns.
    char text[700];
    if (port->status == PORT_BAD_BAUD) {
        std::snprintf(text, sizeof text, "Invalid Baud rate (%ld) on Port %d", long(ctx->baud),
                      int(ctx->port));
        MessageBox(window, text, kAppCaption, MB_OK);
        return;
    }
    std::string device = PortDevicePath(ctx->port);
    const char* why = "";
    if (port->status == PORT_NOT_A_TTY)
        why = "\n%s is not a serial device.";
    else if (port->openErrno == EACCES || port->openErrno == EPERM)
        why = "\nNo permission to open %s: add your user to the dialout group.";
    else if (port->openErrno == ENOENT)
        why = "\n%s does not exist.";
    // snprintf returns the length the text would have had, so the check below keeps the appended
    // reason inside the buffer. Each non-empty reason takes exactly one string, the device.
    int n = std::snprintf(text, sizeof text, "%s", LoadString(IDS_MODEM_IN_USE));
    if (why[0] && n > 0 && n < int(sizeof text))
        std::snprintf(text + n, sizeof text - size_t(n), why,
                      device.empty() ? "The port" : device.c_str());
    MessageBox(window, text, kAppCaption, MB_OK | MB_ICONERROR);
}

void setFlowControl(SerialPort* port, int flow) {
    // Everything is switched off first so that no earlier method stays on. The bits combine: 6
    // turns on RTS/CTS and XON/XOFF.
    port->RtsCts(false);
    port->XonXoff(false);
    port->DtrDsr(false);
    if (flow & 2) port->RtsCts(true);
    if (flow & 1) port->DtrDsr(true);
    if (flow & 4) port->XonXoff(true);
}

// Waits stop when a disconnect or an abort begins; the window keeps working.
int modemIdle(SerialPort*) {
    PumpMessages();
    // The library passes just the port, so the session is looked up here; it may be absent, and
    // the wait then goes on.
    TerminalContext* ctx = SessionContext();
    if (ctx && ctx->session && (ctx->session->disconnecting || ctx->session->transferAbort))
        return PORT_GAVE_UP;
    return 0;
}

bool isModemTest(const TerminalContext* ctx) {
    return std::strcmp(ctx->session->hostName, kModemTestHost) == 0;
}

// Messages are handled during the pause, and the loop measures the time again until the full span
// has passed.
void pauseMs(int ms) {
    long end = ElapsedTime() + ms;
    while (ElapsedTime() < end)
        PumpFor(int(end - ElapsedTime()));
}

// Sends one collected command of the setup string; false when a
// disconnect began meanwhile.
bool sendSetupCommand(TerminalContext* ctx, std::string& command) {
    // An empty command counts as done, so a setup string that ends in \r does not send a blank
    // line.
    if (command.empty()) return true;
    HMSendString(openPort(), command.c_str());
    // The outcome is not looked at: a modem that stays silent costs the wait, but the setup goes
    // on.
    HMWaitForOK(openPort(), kCommandWaitMs, 0);
    command.clear();
    return !ctx->session->disconnecting;
}

bool startsWith(const char* text, const char* prefix) {
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

} // namespace

bool ModemOpenPort(TerminalContext* ctx) {
    SessionRecord* s = ctx->session;
    ModemLine& line = TheModemLine();
    HWND window = ctx->window;
    // The same port is already open, so its line settings are changed without closing it.
    // ModemOpenConnection avoids this path by clearing openPortNumber first.
    if (line.port && int(ctx->port) == s->openPortNumber) {
        return line.port->Set(openingBaud(ctx), parityLetter(ctx->parity), dataBitsOf(ctx),
                              stopBitsOf(ctx)) == PORT_OK;
    }
    closePort();
    s->openPortNumber = ctx->port;
    if (ctx->port == 0) {
        MessageBox(window, LoadString(IDS_PORT_NOT_DEFINED), kAppCaption, MB_OK | MB_ICONWARNING);
        return false;
    }
    SetDefaultBufferSize(8192, 2048);
    SetPortSettingsFile(s->iniPath);
    SerialPort* port =
        PortOpenMSWin32(ctx->port == kNoModemPort ? -1 : ctx->port - 1, openingBaud(ctx),
                        parityLetter(ctx->parity), dataBitsOf(ctx), stopBitsOf(ctx));
    // A failed open still returns an object, which holds the error and has to be closed. Setting
    // the number to -1 afterwards makes the next attempt open the port afresh.
    if (port->status < 0) {
        portFailure(window, ctx, port);
        PortClose(port);
        s->openPortNumber = -1;
        return false;
    }
    line.port = port;
    line.commHandle = port->handle;
    setFlowControl(port, ctx->flowControl);
    port->Dtr(true);
    return true;
}

// Returns true at once under TAPI, where no port is opened yet; the descriptor arrives later
// through ModemOpenTapiLine. Otherwise the old reader stops before the port is replaced, and a
// reader that fails to start undoes the open.
bool ModemOpenConnection(HWND window, TerminalContext* ctx) {
    ctx->session->openPortNumber = -1;
    // A new connection: what ended the last one must not stop its waits.
    ctx->session->disconnecting = 0;
    if (tapiInUse(ctx)) return true;
    ModemStopReader();
    if (!ModemOpenPort(ctx)) return false;
    SetPortIdleFunctionPtr(modemIdle);
    ctx->portHandle = ctx->port;
    if (!ModemStartReader(window, ctx)) {
        ctx->portHandle = 0;
        closePort();
        return false;
    }
    return true;
}

// Takes over a line that the telephony layer has already opened, so any earlier reader and port
// are closed first. On failure portHandle is back at 0 or was not set by this call.
bool ModemOpenTapiLine(TerminalContext* ctx, int descriptor) {
    ModemLine& line = TheModemLine();
    ModemStopReader();
    closePort();
    SetDefaultBufferSize(8192, 2048);
    SerialPort* port = PortOpenMSWin32Tapi(descriptor, openingBaud(ctx), parityLetter(ctx->parity),
                                           dataBitsOf(ctx), stopBitsOf(ctx));
    if (port->status < 0) {
        portFailure(ctx->window, ctx, port);
        PortClose(port);
        return false;
    }
    line.port = port;
    line.commHandle = port->handle;
    ctx->session->openPortNumber = ctx->port;
    setFlowControl(port, ctx->flowControl);
    SetPortIdleFunctionPtr(modemIdle);
    // Zero means no connection to ModemHangUp and ModemSetDtr, so a line without a configured port
    // number is marked with 1.
    ctx->portHandle = ctx->port ? ctx->port : 1;
    if (!ModemStartReader(ctx->window, ctx)) {
        ctx->portHandle = 0;
        closePort();
        return false;
    }
    return true;
}

bool ModemInitialise(TerminalContext* ctx) {
    SessionRecord* s = ctx->session;
    if (s->modemTestMode || !openPort()) return false;
    std::string setup = s->modemSetup;
    // Lowering the whole string lets \R and \P work like \r and \p.
    for (char& c : setup)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    SetStatusText("Initializing modem");
    s->disconnecting = 0;
    if (HMReset(openPort()) < 0) {
        MessageBox(ctx->window, LoadString(IDS_MODEM_TEST_TAPI), kAppCaption, MB_OK | MB_ICONERROR);
        return false;
    }
    HMWaitForOK(openPort(), kCommandWaitMs, 0);
    std::string command;
    for (size_t i = 0; i < setup.size(); ++i) {
        char c = setup[i];
        if (c != '\\') {
            command += c;
            continue;
        }
        // Steps onto the escape letter; a lone backslash at the end stops the loop, and the text
        // before it is still sent below.
        if (++i >= setup.size()) break;
        if (setup[i] == 'p')
            pauseMs(100);
        else if (setup[i] == '\\')
            command += '\\';
        else if (setup[i] == 'r' && !sendSetupCommand(ctx, command))
            return false;
    }
    // The last command needs no \r of its own.
    if (!sendSetupCommand(ctx, command)) return false;
    SetStatusText(" ");
    return true;
}

// Returns the connect speed, 1 for a call with no known rate, or one of the MODEM_DIAL codes. A
// direct line has nothing to dial and counts as connected.
int ModemDial(TerminalContext* ctx, const char* number) {
    SessionRecord* s = ctx->session;
    if (ctx->directLine) return 1;
    if (tapiInUse(ctx)) {
        ctx->dialing = 1;
        s->disconnecting = 0;
        if (!TapiOpenCall(ctx, number)) return MODEM_DIAL_FAILED;
        ctx->dialing = 0;
        return 1;
    }
    // Reading must be suspended while dialling, or ModemOnCommNotify would take the modem's result
    // lines as host data.
    if (!ctx->portReadSuspended || !openPort()) return MODEM_DIAL_FAILED;
    s->disconnecting = 0;
    if (!ModemInitialise(ctx)) return MODEM_DIAL_FAILED;
    s->dialStarted = 1;
    if (s->disconnecting) return MODEM_DIAL_FAILED;
    SetStatusText("Dialing");
    HMSetDialingMethod(openPort(), ctx->toneDial ? 0 : 1);
    ctx->dialing = 1;
    HMDial(openPort(), number);
    // Counts passes of the loop, each waiting up to a second for a line.
    long seconds = ctx->dialTime;
    int lines = 0;
    char line[81] = "", last[81] = "";
    for (;;) {
        if (seconds < 1) {
            SetStatusText("%s", last);
            return MODEM_DIAL_TIMEOUT;
        }
        if (s->disconnecting || !openPort()) return MODEM_DIAL_FAILED;
        // Keeps the latest line that really arrived, to be shown if the time runs out.
        if (HMInputLine(openPort(), 1000, line, sizeof line) > 0)
            std::snprintf(last, sizeof last, "%s", line);
        // With a dialTime of 60 the first notice comes on the sixth pass and says 55; later ones
        // follow every five passes.
        if (lines == 5) {
            lines = 0;
            SetStatusText("Waiting %ld seconds for Connect", seconds);
        }
        ++lines;
        // Reading was resumed while messages were pumped, so the result lines no longer belong to
        // this loop.
        if (!ctx->portReadSuspended) {
            ctx->dialing = 0;
            return MODEM_DIAL_FAILED;
        }
        if (startsWith(line, "CONNECT")) {
            ctx->dialing = 0;
            ShowLocalMessage("\r%s\r", line);
            long speed = HayesConnectSpeed(line);
            // A bare CONNECT (a modem that reports no rate) is still a call.
            return speed > 0 ? int(speed) : 1;
        }
        // The one way out of the loop without a return, so the code below it is the busy case.
        if (startsWith(line, "BUSY")) break;
        if (startsWith(line, "RINGING")) ShowLocalMessage("%s", line);
        --seconds;
        PumpMessages();
    }
    ClearStatusText();
    ctx->dialing = 0;
    ShowLocalMessage("\r%s\r", line);
    return MODEM_DIAL_BUSY;
}

// Returns false when there is no connection to end. The reader stops before anything else touches
// the port, and a TAPI call is hung up before its port closes.
bool ModemHangUp(HWND, TerminalContext* ctx) {
    if (!ctx->portHandle || !openPort()) return false;
    ModemStopReader();
    ctx->portHandle = 0;
    if (openPort()->fromTapi) {
        TapiHangUp(ctx);
        closePort();
        ctx->session->openPortNumber = -1;
        return true;
    }
    SetStatusText("Hanging up, please wait");
    // The hang-up string has to go out while the port is open; dropping DTR follows even when no
    // string is set.
    if (ctx->session->modemHangup[0]) HMSendString(openPort(), ctx->session->modemHangup);
    openPort()->Dtr(false);
    closePort();
    ctx->session->openPortNumber = -1;
    ClearStatusText();
    return true;
}

// Sets the flag that the dialling loop and modemIdle watch, and leaves the port open because a
// wait may still be running on it.
void ModemAbortDial(TerminalContext* ctx) {
    ctx->session->disconnecting = 1;
    SetStatusText("Processing abort sequence, please wait");
    if (openPort()) openPort()->Dtr(false);
}

void ModemOnCommNotify(HWND window, TerminalContext* ctx, LPARAM parameter) {
    if (!(parameter & 1) || !ctx || !openPort() || ctx->portReadSuspended) return;
    unsigned char bytes[kReadChunk];
    // At most 32 reads of 2048 bytes, 65536 in all, are handled for one message.
    for (int chunk = 0; chunk < kMostChunksPerNotify; ++chunk) {
        int n = openPort()->Read(bytes, kReadChunk);
        if (n <= 0) return;
        // Lost carrier is reported by a posted message, so the disconnect is not run from inside
        // this loop. The modem test host is exempt from the check.
        if (!isModemTest(ctx) && !GetCd(openPort())) {
            PostMessage(window, WM_COMMNOTIFY, 0, LINE_DROPPED);
            return;
        }
        ShowReceivedData(window, bytes, n);
        if (TraceIsOpen()) TraceDump('<', bytes, n);
        // No way to ask whether a window message waits: read on while bytes
        // come, and let the chunk limit keep the window answering.
        if (!openPort() || n < kReadChunk) return;
    }
}

// Returns 1 even when no port is open and the byte goes nowhere.
int ModemSendByte(TerminalContext*, unsigned char byte) {
    if (SerialPort* port = openPort()) {
        port->Write(byte);
        if (TraceIsOpen()) TraceDump('>', &byte, 1);
    }
    return 1;
}

int ModemSendString(TerminalContext*, const char* text) {
    SerialPort* port = openPort();
    if (!port || !text) return 0;
    if (TraceIsOpen())
        TraceDump('>', reinterpret_cast<const unsigned char*>(text), int(std::strlen(text)));
    // A length of -1 sends up to the terminating zero, so this cannot carry zero bytes.
    return WriteString(port, text, -1);
}

void ModemSendBreak(int milliseconds) {
    if (SerialPort* port = openPort()) port->Break(milliseconds);
}

void ModemSetDtr(TerminalContext* ctx, int on) {
    if (ctx->portHandle && openPort()) openPort()->Dtr(on != 0);
}

// Returns -1 when nothing can be read. The byte is unsigned, so 0xFF comes back as 255 and is not
// mistaken for that.
int ModemReadByte(TerminalContext* ctx) {
    SerialPort* port = openPort();
    if (ctx->session->disconnecting || !port || !ctx->connected) return -1;
    unsigned char byte;
    if (port->Read(&byte, 1) != 1) return -1;
    if (TraceIsOpen()) TraceDump('<', &byte, 1);
    return byte;
}
