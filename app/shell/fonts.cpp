// The program's font files: the zelfont1 bundle of fixed faces beside the
// program and the user's [UserFonts] files, registered at start-up and
// withdrawn at exit (the line-drawing face is the terminal library's).
#include "app/shell/pending.h"
#include "platform/fontreg.h"

#include <string>

namespace {

const char* const kZelFaces[] = {"zel_ansi", "zel_vga", "zel_oem", "zel_oem_linedraw", "zel_132"};
constexpr int kZelCount = int(sizeof kZelFaces / sizeof kZelFaces[0]);

int zelIds[kZelCount] = {-1, -1, -1, -1, -1};
int userIds[kUserFontCount] = {-1, -1, -1};

void withdraw(int* ids, int count) {
    for (int i = 0; i < count; ++i) {
        if (ids[i] >= 0) UnregisterFontFile(ids[i]);
        ids[i] = -1;
    }
}

} // namespace

int RegisterZelFonts(TerminalContext* ctx) {
    std::string dir = std::string(ctx->session->programDir) + "zelfont1/";
    int registered = 0;
    for (int i = 0; i < kZelCount; ++i) {
        if (zelIds[i] < 0) zelIds[i] = RegisterFontFile((dir + kZelFaces[i] + ".ttf").c_str());
        if (zelIds[i] >= 0) ++registered;
    }
    return registered == kZelCount ? 1 : 0;
}

int RemoveZelFonts(TerminalContext*) {
    withdraw(zelIds, kZelCount);
    return 1;
}

int AddUserFonts(TerminalContext* ctx) {
    for (int i = 0; i < kUserFontCount; ++i) {
        const char* path = ctx->session->userFonts[i];
        if (path[0] && userIds[i] < 0) userIds[i] = RegisterFontFile(path);
    }
    return 1;
}

int RemoveUserFonts(TerminalContext*) {
    withdraw(userIds, kUserFontCount);
    return 1;
}
