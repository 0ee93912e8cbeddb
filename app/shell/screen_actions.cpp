/*
 * Moves text out of the terminal's cell buffers to the clipboard, files, the printer and an
 * editor, and moves pasted text to the host. Output that covers the screen first returns the view
 * to the live screen, because the same buffers show older lines while the user looks back.
 * Scroll-back output goes through forEachLine, which puts the lines above the screen before the
 * screen rows. Pasting runs one way: character mapping, then bracketing, then SendPaced, which
 * lets window messages run between bytes.
 */
#include "app/shell/screen_actions.h"

#include "app/print/print.h"

#include "app/session/choosers.h"
#include "app/session/session.h"
#include "app/session/session_control.h"
#include "app/session/strings.h"
#include "app/settings/setting_values.h"
#include "app/shell/aux_programs.h"
#include "app/shell/cell_text.h"
#include "platform/clipboard.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "platform/window.h"
#include "video/context.h"
#include "video/scrollback_view.h"
#include "video/selection.h"
#include "video/zelvideo.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kScrollDumpColumns = 80;

// What Save Screen remembers between saves.
struct SaveScreenMemory {
    std::string lastFile;
    bool lastAppended = false;
};
SaveScreenMemory& saved() {
    static SaveScreenMemory m;
    return m;
}

int screenRows(const TerminalContext* ctx) {
    // The clamp keeps CellIndex inside the cell buffers whatever size the context claims, and
    // turns a negative size into no rows.
    return std::clamp(ctx->rows, 0, kLiveRows);
}
int screenCols(const TerminalContext* ctx) {
    return std::clamp(ctx->cols, 0, kRowStride);
}

bool rowSelected(const TerminalContext* ctx, int row) {
    // Tests the full stride, not just the visible columns, so a row marked only beyond them still
    // counts as selected.
    for (int c = 0; c < kRowStride; ++c)
        if (ctx->attrs[CellIndex(row, c)] & ATTR_SELECTED) return true;
    return false;
}

void fileError(TerminalContext* ctx, const char* path) {
    char text[kPathSize + 128];
    std::snprintf(text, sizeof text, "%s\n%s", LoadString(IDS_FILE_ERROR), path);
    MessageBox(ctx->session->hwndMain, text, kAppCaption, MB_OK | MB_ICONERROR);
}

// The view back on the live screen, so the cell buffers hold the screen.
void liveView(TerminalContext* ctx) {
    if (ctx->viewBackLines > 0) Scroll_Lines(ctx->emulator, ctx, ctx->viewBackLines);
}

int linesAboveScreen(const TerminalContext* ctx) {
    return std::clamp(ctx->scrollPos, 0, ctx->emulator->scrollbackCount);
}

std::string screenRowText(const TerminalContext* ctx, int row, int count) {
    int n = CellIndex(row, 0);
    return CellsText(ctx, ctx->chars + n, ctx->attrs + n, count);
}

// Each line above the screen, then each screen row, as cut by the caller.
template <typename Emit> void forEachLine(TerminalContext* ctx, int count, Emit emit) {
    liveView(ctx);
    int above = linesAboveScreen(ctx);
    const ScrollbackLine* line = ctx->emulator->scrollbackOldest;
    // With scrollPos 10 and 34 lines stored, only the ten oldest are emitted here; the screen rows
    // then come from the cell buffers. The null test ends the walk if the chain is shorter than
    // its count.
    for (int i = 0; i < above && line; ++i, line = line->next)
        emit(CellsText(ctx, line->chars, line->attrs, count));
    for (int r = 0; r < screenRows(ctx); ++r)
        emit(screenRowText(ctx, r, count));
}

bool writeAll(const char* path, const char* mode, const std::string& text) {
    std::FILE* f = std::fopen(path, mode);
    if (!f) return false;
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // fclose stands first so that the file is closed even after a short write, and its result
    // counts because buffered data may fail only when flushed.
    return std::fclose(f) == 0 && ok;
}

} // namespace

std::string SelectedText(const TerminalContext* ctx) {
    int rows = screenRows(ctx), cols = screenCols(ctx);
    int first = -1, last = -1, selectedRows = 0;
    for (int r = 0; r < rows; ++r)
        if (rowSelected(ctx, r)) {
            if (first < 0) first = r;
            last = r;
            selectedRows++;
        }
    std::string out;
    // With nothing selected first stays -1 and the loop does not run. An unselected row between
    // two selected ones still adds its line end, so the spacing of the rows is kept.
    for (int r = first; r >= 0 && r <= last; ++r) {
        int end = cols - 1;
        // Blanks are cut from the end of the row, not of the selection: with "ab  cd" on the row
        // and its first four columns selected, the result keeps both blanks.
        while (end >= 0 &&
               (ctx->chars[CellIndex(r, end)] == 0 || ctx->chars[CellIndex(r, end)] == ' '))
            --end;
        for (int c = 0; c <= end; ++c) {
            int n = CellIndex(r, c);
            if (ctx->attrs[n] & ATTR_SELECTED)
                AppendCellText(ctx, out, ctx->chars[n], ctx->attrs[n]);
        }
        // A selection within one row gets no line end, so pasting it does not submit a line.
        if (selectedRows > 1 && r < last) out += TextLineEnd(ctx);
    }
    return out;
}

int CopySelection(HWND hwnd, TerminalContext* ctx) {
    if (!ctx->charsBase) return 0;
    // Taken before the selection is cleared, since the marks in attrs are what picks the cells.
    std::string text = SelectedText(ctx);
    if (ctx->emulator->utf8Mode)
        SetClipboardUtf8(text);
    else
        SetClipboardText(text);
    Edit_ClearSelection(hwnd, ctx);
    return text.empty() ? 0 : 1;
}

// Handling messages between bytes can close the connection or start other commands, so the
// connection is tested again before each byte. The result counts bytes handed over, including the
// one after which a pump stopped the loop.
int SendPaced(TerminalContext* ctx, const std::string& text) {
    SessionRecord* s = ctx->session;
    int sent = 0;
    for (char c : text) {
        if (!ctx->connected) break;
        unsigned char b = static_cast<unsigned char>(c);
        if (!SendHostByte(ctx, b)) break;
        sent++;
        if (!PumpMessages()) break;
        // With charDelay 5 and lineDelay 100, "ab\n" waits 5, 5 and 100 ms; a carriage return
        // takes the character delay.
        int pause = b == '\n' ? s->lineDelay : s->charDelay;
        if (pause > 0 && !PumpFor(pause)) break;
    }
    return sent;
}

std::string BracketedPaste(std::string text) {
    static const std::string end = "\x1b[201~";
    // A removal can join the pieces around it into a new end marker, so the
    // search goes on from just before the cut.
    size_t from = 0, at;
    while ((at = text.find(end, from)) != std::string::npos) {
        text.erase(at, end.size());
        // The marker has six characters and a newly joined one must include some text from before
        // the cut, so five back is far enough: a cut at 9 resumes at 4. Below five the subtraction
        // would wrap round, hence the restart at 0.
        from = at >= end.size() - 1 ? at - (end.size() - 1) : 0;
    }
    return "\x1b[200~" + text + end;
}

int PasteText(TerminalContext* ctx, std::string text) {
    const EmulatorState* es = ctx->emulator;
    // A UTF-8 host gets the text as it is; the national map is for code pages.
    if (!es->utf8Mode && es->mapAllowed && es->mapLoaded)
        for (char& c : text)
            c = char(es->videoMap[static_cast<unsigned char>(c)]);
    if (text.empty()) return 0;
    // Bracketing follows the mapping so that the markers go out unmapped, and follows the empty
    // test so that an empty paste sends no bare pair of markers.
    if (es->bracketedPasteAllowed && es->bracketedPasteMode) text = BracketedPaste(text);
    return SendPaced(ctx, text);
}

int PasteClipboard(TerminalContext* ctx) {
    return PasteText(ctx, ctx->emulator->utf8Mode ? GetClipboardUtf8() : GetClipboardText());
}

int PastePrimarySelection(TerminalContext* ctx) {
    return PasteText(ctx, ctx->emulator->utf8Mode ? GetPrimarySelectionUtf8()
                                                  : GetPrimarySelectionText());
}

int ClearScrollBuffer(TerminalContext* ctx) {
    EmulatorState* es = ctx->emulator;
    int removed = 0;
    // The line and the position go down together, which keeps linesAboveScreen in step with the
    // list. Lines still stored once scrollPos reaches 0 are kept.
    while (ctx->scrollPos > 0 && es->scrollbackOldest) {
        DeleteTopLine(es);
        ctx->scrollPos--;
        removed++;
    }
    // The window has no scroll bar of its own yet; the position lives in scrollPos.
    return removed;
}

int WriteScreenFile(TerminalContext* ctx, const char* path, bool append) {
    liveView(ctx);
    std::string text;
    for (int r = 0; r < screenRows(ctx); ++r)
        text += screenRowText(ctx, r, screenCols(ctx)) + TextLineEnd(ctx);
    return writeAll(path, append ? "ab" : "wb", text) ? 1 : 0;
}

int SaveScreen(TerminalContext* ctx) {
    SessionRecord* s = ctx->session;
    char path[kPathSize];
    // After an append the chooser starts from the same file again; otherwise it starts from a
    // numbered name, such as /logs/3.txt for the log directory /logs and counter 3.
    if (saved().lastAppended && !saved().lastFile.empty()) {
        CopyBounded(path, sizeof path, saved().lastFile.c_str());
    } else {
        // No log directory: the home directory stands for the root.
        std::string dir = s->logDir[0] ? WithTrailingSeparator(s->logDir) : HomeDirectory();
        std::snprintf(path, sizeof path, "%s%d.txt", dir.c_str(), s->saveScreenCounter);
    }
    if (!ChooseFile(ctx, IDS_SELECT_SCREEN_FILE, 6, path, sizeof path)) return 0;
    bool append = s->appendChosen != 0;
    // Remembered before the write, so the next save offers the same file even if this append
    // fails.
    saved().lastFile = path;
    saved().lastAppended = append;
    if (!WriteScreenFile(ctx, path, append)) {
        fileError(ctx, path);
        return 0;
    }
    // The number moves on only after a successful save to a file of its own; a cancel, a failure
    // or an append leaves it for the next save.
    if (!append) s->saveScreenCounter++;
    return 1;
}

int WriteScrollBufferFile(TerminalContext* ctx, const char* path) {
    std::string text;
    int count = std::min(kScrollDumpColumns, kRowStride);
    forEachLine(ctx, count, [&](const std::string& line) { text += line + TextLineEnd(ctx); });
    return writeAll(path, "wb", text) ? 1 : 0;
}

int SaveScrollBuffer(TerminalContext* ctx) {
    SessionRecord* s = ctx->session;
    char path[kPathSize];
    CopyBounded(path, sizeof path, s->traceFile);
    if (!ChooseFile(ctx, IDS_SELECT_SCROLL_FILE, 1, path, sizeof path)) return 0;
    // Stored before writing, so the chooser opens on this path next time even when the write
    // fails.
    CopyBounded(s->traceFile, sizeof s->traceFile, path);
    if (!WriteScrollBufferFile(ctx, path)) {
        fileError(ctx, path);
        return 0;
    }
    return 1;
}

std::string ScrollBufferText(TerminalContext* ctx) {
    std::string text;
    forEachLine(ctx, screenCols(ctx),
                [&](const std::string& line) { text += TrimmedRight(line) + TextLineEnd(ctx); });
    return text;
}

// Rows as a print job; in highlighted mode only the selected cells, of the
// rows that hold any.
int PrintScreen(TerminalContext* ctx, bool highlighted) {
    if (!ctx->charsBase) return 0;
    // Without this, a user looking back through older lines would print those instead of the
    // current screen.
    liveView(ctx);
    if (!PrintJobStart(ctx)) return 0;
    for (int r = 0; r < screenRows(ctx); ++r) {
        if (highlighted && !rowSelected(ctx, r)) continue;
        std::string row;
        for (int c = 0; c < screenCols(ctx); ++c) {
            int n = CellIndex(r, c);
            bool keep = !highlighted || (ctx->attrs[n] & ATTR_SELECTED);
            // Unselected cells become blanks rather than being dropped, so selected text keeps its
            // column: a selection starting at column 4 prints after four blanks.
            row += keep ? char(CellTextChar(ctx, ctx->chars[n], ctx->attrs[n])) : ' ';
        }
        row = TrimmedRight(row) + "\r\n";
        PrintJobWrite(ctx, row.data(), int(row.size()));
    }
    PrintJobEnd(ctx, 0);
    return 1;
}

int PrintScrollBuffer(TerminalContext* ctx) {
    if (!ctx->charsBase) return 0;
    if (!PrintJobStart(ctx)) return 0;
    std::string text = ScrollBufferText(ctx);
    PrintJobWrite(ctx, text.data(), int(text.size()));
    PrintJobEnd(ctx, 0);
    return 1;
}

int EditScrollBuffer(TerminalContext* ctx) {
    if (!ctx->charsBase) return 0;
    std::string path = MakeTempFile("prn");
    // An empty path means no temporary file was made, and the test order keeps writeAll from
    // trying to open it. The file is not deleted here, as the editor has yet to read it.
    if (path.empty() || !writeAll(path.c_str(), "wb", ScrollBufferText(ctx))) {
        fileError(ctx, path.c_str());
        return 0;
    }
    return OpenFileEditor(ctx, path.c_str());
}
