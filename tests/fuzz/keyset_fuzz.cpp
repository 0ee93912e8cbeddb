// Key sets and mapfiles from any file text, and user-defined keys from any
// host string: load them, then translate and convert every table row with
// every modifier state. Checks the invariants the key path relies on.
#include "app/keyboard/keyout.h"
#include "app/keyboard/keysets.h"
#include "app/keyboard/keystate.h"
#include "app/keyboard/keytable.h"
#include "app/keyboard/mapping.h"
#include "app/keyboard/translate.h"
#include "app/session/session.h"
#include "platform/atomic_file.h"
#include "platform/msgbox.h"
#include "video/context.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

// One input serves in turn as a key set, a mapfile and a key definition sent by the host, and a
// broken bound aborts the run. The stub output functions swallow what the key path sends, so no
// connection or screen is needed. The key table is shared by the whole process while the terminal
// records are made afresh for each input, so a run loads and checks the table, presses its rows
// and resets it at the end.
int sent(TerminalContext*, unsigned char) {
    return 1;
}
int sentData(TerminalContext*, const unsigned char*, int n) {
    if (n < 0 || n > 512) std::abort();
    return n;
}
int sentString(TerminalContext*, const char*) {
    return 1;
}
void shown(TerminalContext*, const unsigned char*, int) {}
void text(TerminalContext*, const char*) {}
void none(TerminalContext*) {}
void flag(TerminalContext*, int) {}

const KeyboardOutput quiet = {sent, sentData, sentString, shown, text,
                              none, flag,     none,       none,  none};

const std::string& scratch() {
    static std::string path = std::string(access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") +
                              "/kelvane-keyset-fuzz-" + std::to_string(getpid()) + ".ini";
    return path;
}

struct Records {
    TerminalContext ctx{};
    EmulatorState emu{};
    SessionRecord session{};
};

void checkTable() {
    KeyTableEntry* t = KeyTable();
    for (int i = 0; i < kKeyTableSize; ++i)
        if (std::strlen(t[i].text) > std::size_t(kKeyTextMax)) std::abort();
}

// The four bits of mods are the modifier flags, and mods % 3 varies one more argument alongside
// them. For mods = 5 the flags are 1, 0, 1, 0 and the last argument is 2.
void pressEveryRow(Records& r) {
    char out[128];
    for (int i = 0; i < kKeyTableSize; ++i) {
        int vk = KeyTable()[i].virtualKey;
        for (int mods = 0; mods < 16; ++mods) {
            int kind = TranslateKey(&r.ctx, vk, mods & 1, (mods >> 1) & 1, (mods >> 2) & 1,
                                    (mods >> 3) & 1, mods % 3, out, sizeof out);
            // The limit of 81 lies well below the 128-byte buffer, so a text that is too long
            // shows up while it still fits.
            if (kind < 0 || kind > 2 || std::strlen(out) > 81) std::abort();
            SendKeyText(nullptr, &r.ctx, kind, out);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The hooks are process-wide, so only the first input installs them. Answering IDOK at once
    // keeps a message box from waiting for a user.
    static bool once = [] {
        SetMessageBoxHook([](const MessageBoxRecord&) { return IDOK; });
        SetKeyboardOutput(&quiet);
        return true;
    }();
    (void)once;
    auto r = std::make_unique<Records>();
    r->ctx.emulator = &r->emu;
    r->ctx.session = &r->session;
    r->ctx.connected = 1;
    // The modulo keeps the setting within 10 to 14: a first byte of 7 gives 10 + 7 % 5 = 12. An
    // empty input falls back to 11.
    r->ctx.emulationSetting = size ? 10 + data[0] % 5 : 11;
    r->emu.emulation = size > 1 ? data[1] % 16 : 11;
    r->emu.vt52Mode = size > 2 && (data[2] & 1);
    r->emu.keypadApp = size > 2 && (data[2] & 2);
    r->emu.c1Controls = size > 2 && (data[2] & 4);
    std::string file(reinterpret_cast<const char*>(data), size);
    ReplaceFileAtomically(scratch().c_str(), file);
    std::snprintf(r->session.iniPath, sizeof r->session.iniPath, "%s", scratch().c_str());
    std::snprintf(r->session.mappingFile, sizeof r->session.mappingFile, "%s", scratch().c_str());

    LoadKeySet(&r->ctx, "X");
    checkTable();
    pressEveryRow(*r);
    LoadVideoMap(&r->ctx);
    LoadKeyMap(&r->ctx);
    for (int c = 0; c < 256; ++c)
        MapKeyChar(&r->ctx, c, std::uint32_t(c % 64) << 16);
    ListKeySets(scratch().c_str(), 0);

    // The same bytes as a user-defined-keys string from the host.
    r->emu.dcsKind = 2;
    r->emu.dcsParams[0] = size > 3 ? data[3] % 3 : 0;
    r->emu.dcsParams[2] = size > 4 ? data[4] % 6 : 1;
    // A longer input is cut one byte short of the buffer, and dcsLength carries the count actually
    // copied.
    std::size_t n = size < sizeof r->emu.dcsData - 1 ? size : sizeof r->emu.dcsData - 1;
    std::memcpy(r->emu.dcsData, data, n);
    r->emu.dcsLength = int(n);
    DefineHostKeys(&r->ctx);
    for (const HostKeyMode& m : r->emu.hostKeys)
        for (int f = 0; f < 12; ++f)
            if (m.lengths[f] < 0 || m.lengths[f] > 256) std::abort();
    ClearHostKeys(&r->ctx);
    ForgetKeyboardState(&r->ctx);
    // Without the reset the next input would start from keys loaded by this one, and a crash might
    // not repeat from its input alone.
    ResetKeyTable();
    return 0;
}
