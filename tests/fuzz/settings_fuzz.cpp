// The host loader and the FONT parser over random settings files. The data
// is the file; the host loaded is the file's first section (and "h"). Every
// eighth input is also run through the host delete and the lock-down reader.
#include "app/session/session.h"
#include "app/settings/font_value.h"
#include "app/settings/global_settings.h"
#include "app/settings/host_profile.h"
#include "app/settings/menu_lockdown.h"
#include "app/settings/setting_values.h"
#include "app/settings/settings_file.h"
#include "platform/dc.h"
#include "platform/profile.h"
#include "video/context.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

// The fixture owns the three linked records and a private directory holding the settings file, and
// it lives for the whole process. Each input first goes through the font parser alone, then
// becomes the settings file, after which the records are blanked and the global settings and hosts
// are read into them. Field ranges and terminators are checked after each host that loads.
struct Fixture {
    std::unique_ptr<TerminalContext> ctx{new TerminalContext{}};
    std::unique_ptr<EmulatorState> emu{new EmulatorState{}};
    std::unique_ptr<SessionRecord> session{new SessionRecord{}};
    std::string dir, ini;

    Fixture() {
        char tmpl[] = "/tmp/kelvfuzzXXXXXX";
        if (!mkdtemp(tmpl)) std::abort();
        dir = tmpl;
        ini = dir + "/kelvane.ini";
        setenv("TMPDIR", tmpl, 1);
    }
    ~Fixture() { std::filesystem::remove_all(dir); }
    // Blanking whole records also clears the links between them, so the pointers and paths have to
    // be set again afterwards.
    void reset() {
        *ctx = TerminalContext{};
        *emu = EmulatorState{};
        *session = SessionRecord{};
        ctx->emulator = emu.get();
        ctx->session = session.get();
        CopyBounded(session->iniPath, sizeof session->iniPath, ini.c_str());
        CopyBounded(session->programDir, sizeof session->programDir, "/opt/kelvane/");
    }
    void write(const uint8_t* data, size_t size) {
        std::FILE* f = std::fopen(ini.c_str(), "wb");
        if (!f) std::abort();
        if (size) std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
};

// strnlen returns size itself when the field holds no NUL, so an unterminated array aborts without
// being read past its end.
void checkTerminated(const char* text, size_t size) {
    if (strnlen(text, size) >= size) std::abort();
}

void checkRecords(const Fixture& fx) {
    const TerminalContext* c = fx.ctx.get();
    const SessionRecord* s = fx.session.get();
    if (c->rows < 1 || c->rows > 50 || c->cols < 1 || c->cols > 132) std::abort();
    if (c->scrollLines < 0 || c->scrollLines > 32767) std::abort();
    checkTerminated(s->hostName, sizeof s->hostName);
    checkTerminated(s->title, sizeof s->title);
    checkTerminated(s->windowTitle, sizeof s->windowTitle);
    checkTerminated(s->pin, sizeof s->pin);
    checkTerminated(fx.emu->answerback, sizeof fx.emu->answerback);
    checkTerminated(c->logFont.lfFaceName, sizeof c->logFont.lfFaceName);
}

// An accepted value must survive formatting: the text made from it has to parse again, though the
// two results are not compared.
void fuzzFontValue(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    FontValue v{};
    if (!ParseFontValue(text.c_str(), &v)) return;
    checkTerminated(v.face, sizeof v.face);
    char out[300];
    FormatFontValue(v, out, sizeof out);
    FontValue again{};
    if (!ParseFontValue(out, &again)) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Fixture fx;
    fuzzFontValue(data, size);
    fx.write(data, size);
    fx.reset();
    ReadGlobalSettings(fx.ctx.get(), ReadPhase::Start);
    std::vector<std::string> sections = ProfileSectionNames(fx.ini.c_str());
    // The first pointer may borrow from sections, so that vector must stay unchanged until the
    // last use of hosts.
    const char* hosts[] = {sections.empty() ? "h" : sections[0].c_str(), "h"};
    // The records are not reset between the two hosts, so the second load runs over whatever the
    // first left behind.
    for (const char* host : hosts) {
        CopyBounded(fx.session->hostName, sizeof fx.session->hostName, host);
        if (LoadHost(fx.ctx.get(), 1)) checkRecords(fx);
    }
    ReadGlobalSettings(fx.ctx.get(), ReadPhase::Logo);
    // First bytes 0, 8, 16 and so on take this path. The next input writes the file anew, so a
    // delete does not carry over.
    if (size > 0 && data[0] % 8 == 0) {
        MenuLockdown list{};
        ReadMenuLockdown(fx.ini.c_str(), &list);
        DeleteHost(fx.ctx.get(), hosts[0]);
    }
    // The next reset blanks the handle, which would lose the brush if it were not released here.
    if (fx.ctx->backgroundBrush) DeleteBrush(fx.ctx->backgroundBrush);
    return 0;
}
