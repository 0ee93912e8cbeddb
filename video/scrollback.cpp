/*
 * Keeps the history of rows that leave the live screen as a doubly linked list, oldest to newest,
 * and writes the same rows as text to the open capture and log files. Appending takes a line,
 * links it at the newest end, copies the cursor row into it and trims the oldest end, so a full
 * list rests one line below capacity. The count and both end pointers in EmulatorState have to
 * change together, and ctx->scrollPos follows them as count minus screen rows.
 */
#include "video/scrollback.h"

#include "video/screen.h"
#include "video/zelvideo.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

// "AB", two blanks and a 0 give AB CR LF and return 4; an empty row still gives CR LF and returns
// 2. No terminator is added.
int ScrollbackLineText(const unsigned char* chars, int cols, char* out) {
    int limit = std::clamp(cols, 0, kRowStride);
    int n = 0;
    while (n < limit && chars[n] != 0)
        ++n;
    while (n > 0 && (chars[n - 1] == ' ' || chars[n - 1] == '\r' || chars[n - 1] == '\n'))
        --n;
    std::memcpy(out, chars, size_t(n));
    out[n++] = '\r';
    out[n++] = '\n';
    return n;
}

namespace {

// The list must not be empty. The line is not freed: the caller reuses or frees it.
void UnlinkOldest(EmulatorState* es) {
    ScrollbackLine* old = es->scrollbackOldest;
    es->scrollbackOldest = old->next;
    if (es->scrollbackOldest)
        es->scrollbackOldest->prev = nullptr;
    else
        es->scrollbackNewest = nullptr;
    es->scrollbackCount--;
}

// Leaves scrollbackCount to the caller, unlike UnlinkOldest, which lowers it itself.
void LinkNewest(EmulatorState* es, ScrollbackLine* line) {
    line->next = nullptr;
    line->prev = es->scrollbackNewest;
    if (es->scrollbackNewest)
        es->scrollbackNewest->next = line;
    else
        es->scrollbackOldest = line;
    es->scrollbackNewest = line;
}

void WriteRowText(TerminalContext* ctx, const unsigned char* chars) {
    EmulatorState* es = ctx->emulator;
    if (!ctx->captureFile && !(es->logging && es->logFile)) return;
    char text[kRowStride + 2];
    int n = ScrollbackLineText(chars, ctx->cols, text);
    if (ctx->captureFile) std::fwrite(text, 1, size_t(n), ctx->captureFile);
    if (es->logging && es->logFile) std::fwrite(text, 1, size_t(n), es->logFile);
}

} // namespace

void AppendScrollbackLine(TerminalContext* ctx) {
    EmulatorState* es = ctx->emulator;
    // Lines scrolled off the alternate screen are not the session's history.
    if (es->altScreenActive) return;
    // A list about to reach capacity gives its oldest line to the new one:
    // the same as appending and then deleting the oldest, without a heap
    // round trip per line.
    bool recycle = es->scrollbackCount > 1 && es->scrollbackCount + 1 == es->scrollbackCapacity;
    ScrollbackLine* line;
    if (recycle) {
        line = es->scrollbackOldest;
        UnlinkOldest(es);
    } else {
        line = static_cast<ScrollbackLine*>(std::calloc(1, sizeof(ScrollbackLine)));
        if (!line) return;
    }
    // The count before this append, with an unlinked line added back. At capacity 100 with 99
    // lines and 24 rows, k is 99, scrollPos becomes 76 and the recycle step makes it 75, which is
    // 99 - 24.
    int k = es->scrollbackCount + (recycle ? 1 : 0);
    LinkNewest(es, line);
    ctx->scrollPos = SatAdd(k - ctx->rows, 1);
    es->scrollbackCount++;
    const unsigned char* rowChars = ctx->chars + CellIndex(ScreenRowOf(ctx, es->curRow), 0);
    std::memcpy(line->chars, rowChars, kRowStride);
    std::memcpy(line->attrs, ctx->attrs + (rowChars - ctx->chars), sizeof(line->attrs));
    if (recycle) {
        ctx->scrollPos--;
    } else {
        while (es->scrollbackCount > 0 && es->scrollbackCount >= es->scrollbackCapacity) {
            DeleteTopLine(es);
            ctx->scrollPos--;
        }
    }
    // Reads the live row, not line: at capacity 1 or less the loop above has already freed the new
    // line.
    WriteRowText(ctx, rowChars);
}

EmulatorState* DeleteTopLine(EmulatorState* es) {
    if (!es->scrollbackOldest) {
        es->scrollbackCount = 0;
        es->scrollbackNewest = nullptr;
        return es;
    }
    ScrollbackLine* old = es->scrollbackOldest;
    UnlinkOldest(es);
    std::free(old);
    return es;
}

ScrollbackLine* GetScreenLineFromY(EmulatorState* es, int n) {
    if (n < 0) return nullptr;
    // The sum saturates so INT_MAX cannot wrap. With 5 lines, 4 gives the newest without a walk, 3
    // walks from the oldest and 5 gives null.
    if (es->scrollbackCount == SatAdd(n, 1)) return es->scrollbackNewest;
    if (n >= es->scrollbackCount - 1) return nullptr;
    ScrollbackLine* line = es->scrollbackOldest;
    for (int i = 0; i < n && line; ++i)
        line = line->next;
    return line;
}
