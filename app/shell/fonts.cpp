// The zelfont1 bundle of fixed faces beside the program, registered at
// start-up and withdrawn at exit (the user's [UserFonts] files are the
// settings code's, the line-drawing face the terminal library's).
#include "app/shell/fonts.h"

#include "app/session/session.h"
#include "platform/fontreg.h"
#include "platform/paths.h"
#include "video/context.h"

#include <string>
#include <unistd.h>

namespace {

const char* const kZelFaces[] = {"zel_ansi", "zel_vga", "zel_oem", "zel_oem_linedraw", "zel_132"};
constexpr int kZelCount = int(sizeof kZelFaces / sizeof kZelFaces[0]);

int zelIds[kZelCount] = {-1, -1, -1, -1, -1};

} // namespace

static std::string zelFontDir(const std::string& programDir) {
    return ShippedFilesDirectory(programDir) + "zelfont1/";
}

int RegisterZelFonts(TerminalContext* ctx) {
    std::string dir = zelFontDir(ctx->session->programDir);
    int registered = 0;
    for (int i = 0; i < kZelCount; ++i) {
        if (zelIds[i] < 0) zelIds[i] = RegisterFontFile((dir + kZelFaces[i] + ".ttf").c_str());
        if (zelIds[i] >= 0) ++registered;
    }
    return registered == kZelCount ? 1 : 0;
}

int RemoveZelFonts(TerminalContext*) {
    UnregisterFontFiles(zelIds, kZelCount);
    return 1;
}
