/*
 * Watches shown frames for a given text and writes the time of the first settled frame that holds
 * it. InstallScreenProbe sets the file and the text before it hooks frameShown, which disarms
 * itself by clearing the file name.
 */
#include "app/shell/screen_probe.h"

#include "app/shell/mainwnd.h"
#include "platform/widget.h"
#include "platform/window.h"
#include "video/context.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>
#include <time.h>

namespace {

std::string probeFile, probeText;

bool onScreen(const TerminalContext* ctx) {
    if (!ctx->chars || probeText.empty()) return false;
    int rows = ctx->rows < kLiveRows ? ctx->rows : kLiveRows;
    int cols = ctx->cols < kRowStride ? ctx->cols : kRowStride;
    for (int r = 0; r < rows; ++r) {
        const unsigned char* row = ctx->chars + CellIndex(r, 0);
        // Cells may hold zero bytes, so the search goes by length; it takes one row at a time, so
        // text wrapped across two rows is not found.
        if (memmem(row, size_t(cols), probeText.data(), probeText.size())) return true;
    }
    return false;
}

void frameShown(HWND hwnd) {
    if (probeFile.empty() || strcasecmp(GetClassName(hwnd), kMainClassName) != 0) return;
    const TerminalContext* ctx = MainContext(hwnd);
    // Work still to be painted means this frame is not the finished one; a later frame is tested
    // afresh.
    if (!ctx || !ctx->emulator || ctx->emulator->refreshPending || GetUpdateRect(hwnd, nullptr))
        return;
    if (!onScreen(ctx)) return;
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    if (std::FILE* f = std::fopen(probeFile.c_str(), "w")) {
        std::fprintf(f, "%lld.%06ld\n", static_cast<long long>(now.tv_sec), now.tv_nsec / 1000);
        std::fclose(f);
    }
    // Also cleared when the file could not be opened, so there is no second attempt.
    probeFile.clear(); // once
}

} // namespace

void InstallScreenProbe() {
    const char* file = std::getenv("KELVANE_SCREEN_PROBE");
    const char* text = std::getenv("KELVANE_SCREEN_PROBE_TEXT");
    if (!file || !*file || !text || !*text) return;
    probeFile = file;
    probeText = text;
    SetScreenShownHook(frameShown);
}
