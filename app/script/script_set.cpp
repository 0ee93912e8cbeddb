// SET (connection type, emulation, key set, modem line, session log) and
// SAVE (a value into a profile file).
#include "app/keyboard/keysets.h"
#include "app/script/script_internal.h"
#include "app/session/session.h"
#include "app/session/session_control.h"
#include "app/settings/emulations.h"
#include "video/context.h"
#include "video/zelvideo.h"

#include <cstring>

namespace {

constexpr const char* kSaveSection = "default vars";
constexpr const char* kSaveFile = "trumpwsk.ini"; // a bare name: the Windows directory

// Clamps before narrowing: 300 gives 255 and -5 gives 0, where a plain cast of 300 would wrap to
// 44.
std::uint8_t byteValue(const char* text) {
    int n = ScriptNumber(text, 0);
    return std::uint8_t(n < 0 ? 0 : n > 255 ? 255 : n);
}

// A wrong value only puts a message on the status line; the connection type stays and the script
// goes on, unlike a wrong SET keyword, which stops it.
void setNetwork(ScriptRun& run, const char* value) {
    if (std::strcmp(value, "modem") == 0)
        run.ctx->connectionType = CONNECTION_MODEM;
    else if (std::strcmp(value, "tcpip") == 0)
        run.ctx->connectionType = CONNECTION_TCPIP;
    else
        SetStatusText("Invalid Network Type in Set Command (%s)", value);
}

// The window's emulation: number, names, status field 3, emulator mode.
void applyEmulation(TerminalContext* ctx, int emulation) {
    // Stored ahead of the emulator test, so the setting is kept even when the context has no
    // emulator yet.
    ctx->emulationSetting = emulation;
    EmulatorState* es = ctx->emulator;
    if (!es) return;
    SetEmulationNames(ctx, emulation);
    SetStatusField(STATBAR_PANE_EMULATION, es->emulationName);
    SetEmulatorMode(es, emulation);
}

// value must be lowercase already, since the names are compared exactly. An unknown name changes
// nothing but the status text.
void setEmulation(ScriptRun& run, const char* value) {
    static const struct {
        const char* name;
        int emulation;
    } kNames[] = {
        {"vorizu", EMU_VORIZU}, {"vt100", EMU_VT100}, {"ansi", EMU_ANSI}, {"vt220", EMU_VT220}};
    for (const auto& n : kNames) {
        if (std::strcmp(value, n.name) == 0) {
            applyEmulation(run.ctx, n.emulation);
            return;
        }
    }
    SetStatusText("Invalid Emulation Type in Set Command (%s)", value);
}

// The item was read by ScriptCmdSet; this reads the value after it. SET MODEM PARITY EVEN arrives
// with item "parity" and reads "even", which stores 2. An unknown item still uses up its value and
// changes nothing.
void setModem(ScriptRun& run, const char* item) {
    ScriptArg value;
    if (!ReadScriptArg(run, &value, 0)) return;
    ScriptLower(value.text);
    TerminalContext* ctx = run.ctx;
    if (std::strcmp(item, "parity") == 0) {
        // Only the first letter counts, so "e" and "even" are the same; an empty or unknown value
        // keeps the present parity.
        switch (value.text[0]) {
        case 'n':
            ctx->parity = 0;
            break;
        case 'o':
            ctx->parity = 1;
            break;
        case 'e':
            ctx->parity = 2;
            break;
        case 'm':
            ctx->parity = 3;
            break;
        case 's':
            ctx->parity = 4;
            break;
        default:
            break;
        }
    } else if (std::strcmp(item, "baud") == 0) {
        ctx->baud = ScriptNumber(value.text, 0);
    } else if (std::strcmp(item, "stop") == 0) {
        ctx->stopBits = byteValue(value.text);
    } else if (std::strcmp(item, "word") == 0) {
        ctx->byteSize = byteValue(value.text);
    }
}

// "off" closes an open log; a name becomes the log file and switches it.
void setLogging(ScriptRun& run, const char* original) {
    TerminalContext* ctx = run.ctx;
    char lowered[kScriptArgSize];
    // Lowercased in a copy, so that "OFF" is recognised while original keeps the spelling needed
    // for a file name.
    std::snprintf(lowered, sizeof lowered, "%s", original);
    ScriptLower(lowered);
    if (std::strcmp(lowered, "off") == 0) {
        // The service is a switch, so it is called only while a log is open; otherwise "off" could
        // start one.
        if (ctx->captureFile) GetScriptServices().toggleSessionLog(run.window, ctx);
        return;
    }
    if (!original[0] || !ctx->session) return;
    // File names keep their case: this file system tells them apart.
    std::snprintf(ctx->session->sessionLogFile, sizeof ctx->session->sessionLogFile, "%s",
                  original);
    GetScriptServices().toggleSessionLog(run.window, ctx);
}

} // namespace

void ScriptCmdSet(ScriptRun& run) {
    ScriptArg keyword, value;
    if (!ReadScriptArg(run, &keyword, 0)) return;
    ScriptLower(keyword.text);
    if (!keyword.text[0]) {
        ScriptError(run, "SET keyword requires an argument");
        return;
    }
    // The position in this list is the case number in the switch below: a new keyword needs an
    // entry here, a case there and a higher loop limit.
    static const char* const kKeywords[] = {"network", "emulation", "keyboard", "modem", "logging"};
    int which = -1;
    for (int i = 0; i < 5 && which < 0; ++i)
        if (std::strcmp(keyword.text, kKeywords[i]) == 0) which = i;
    if (which < 0) {
        ScriptError(run, "Invalid SET keyword: %s", keyword.text);
        return;
    }
    if (!ReadScriptArg(run, &value, 0)) return;
    char original[kScriptArgSize];
    // Saved before the lowercasing, because a log file name has to keep its case; the other
    // keywords use the lowercase text.
    std::memcpy(original, value.text, sizeof original);
    ScriptLower(value.text);
    switch (which) {
    case 0:
        setNetwork(run, value.text);
        break;
    case 1:
        setEmulation(run, value.text);
        break;
    case 2:
        SelectKeySet(run.ctx, value.text);
        break;
    case 3:
        setModem(run, value.text);
        break;
    case 4:
        setLogging(run, original);
        break;
    }
}

// Takes "key=value", then a section and a file; an empty section or file falls back to the
// default.
void ScriptCmdSave(ScriptRun& run) {
    ScriptArg pair, section, file;
    if (!ReadScriptArg(run, &pair, 1) || !ReadScriptArg(run, &section, 1) ||
        !ReadScriptArg(run, &file, 1))
        return;
    char* equals = std::strchr(pair.text, '=');
    // Without "=" or with nothing before it, nothing is written and the script goes on.
    if (!equals || equals == pair.text) return;
    *equals = 0;
    // The text was split at the first "=", so "a=b=c" writes key "a" with value "b=c", and "a="
    // passes an empty value.
    GetScriptServices().writeProfile(section.text[0] ? section.text : kSaveSection, pair.text,
                                     equals + 1, file.text[0] ? file.text : kSaveFile);
}
