// The ways a job file reaches a printer: raw into the spool queue of the
// default printer, or as text lines through ZELPRINT.
#include "app/print/print_internal.h"
#include "app/session/session.h"
#include "app/session/strings.h"
#include "libs/zelprint/zelprint.h"
#include "platform/profile.h"
#include "video/context.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr std::size_t kSpoolPiece = 1000;
constexpr int kLineSize = 1000;

struct PrintFont {
    char face[64];
    int points;
};

// Reads the face and point size that PrintFontChoose stores.
PrintFont printFont(const TerminalContext* ctx) {
    PrintFont f{};
    const char* ini = ctx->session->iniPath;
    ProfileGetString("TERM", "PRINTFONT", "Lineprinter", f.face, sizeof f.face, ini);
    char size[16];
    ProfileGetString("TERM", "PRINTFONTSIZE", "8", size, sizeof size, ini);
    f.points = std::atoi(size);
    // Text that is no number reads as 0, so "abc", "0" and "120" all end up as 8 points.
    if (f.points <= 0 || f.points > 96) f.points = 8;
    return f;
}

// One line without its line end.
void chopLineEnd(char* line) {
    std::size_t n = std::strlen(line);
    // Strips both characters of a CR LF; a line holding nothing else becomes an empty string,
    // which PrintOnPrinter still passes on as a line.
    while (n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r'))
        line[--n] = '\0';
}

} // namespace

int PrintThroughSpooler(TerminalContext* ctx, const char* path) {
    PrinterDevice device{};
    if (!DefaultPrinterDevice(&device)) {
        PrintMessage(ctx, IDS_NO_PRINTER_PORT, "", true);
        return 0;
    }
    // Opened before the spool job, so an unreadable file leaves no job behind.
    std::FILE* in = std::fopen(path, "rb");
    if (!in) {
        PrintMessage(ctx, IDS_FILE_ERROR, path);
        return 0;
    }
    RawSpoolJob* job = OpenRawSpool(device.port, "Kelvane");
    if (!job) {
        std::fclose(in);
        PrintMessage(ctx, IDS_PRINTER_OPEN_ERROR);
        return 0;
    }
    char piece[kSpoolPiece];
    bool ok = true;
    std::size_t n;
    while (ok && (n = std::fread(piece, 1, sizeof piece, in)) > 0)
        ok = WriteRawSpool(job, piece, n) == 1;
    // A read error ends the loop just as the end of the file does. Only ferror tells them apart,
    // and it must be asked before fclose.
    ok = !std::ferror(in) && ok;
    std::fclose(in);
    // The job is closed after a failure too, with the flag telling it so, and a failed close also
    // makes the result 0.
    if (CloseRawSpool(job, !ok) != 1) ok = false;
    if (!ok) PrintMessage(ctx, IDS_PRINTER_WRITE_ERROR);
    return ok ? 1 : 0;
}

int PrintOnPrinter(TerminalContext* ctx, const char* path) {
    std::FILE* in = std::fopen(path, "r");
    if (!in) {
        PrintMessage(ctx, IDS_FILE_ERROR, path);
        return 0;
    }
    HWND window = ctx->session->hwndMain;
    if (!InitializePrinter(window)) {
        std::fclose(in);
        PrintMessage(ctx, IDS_NO_PRINTER_PORT, "", true);
        return 0;
    }
    PrintFont font = printFont(ctx);
    PageLayoutSetup(50, 75, 50, 50);
    StartParagraph(font.face, font.points, 0);
    char line[kLineSize + 1];
    // fgets takes at most 1000 characters, so a line of 2500 is printed as three pieces: 1000,
    // 1000 and 500.
    while (std::fgets(line, sizeof line, in)) {
        chopLineEnd(line);
        // An aborted job leaves here, without FinishParagraph or DonePrinting.
        if (ParagraphText(line) == kPrintAborted) {
            AbortPrinting();
            std::fclose(in);
            PrintMessage(ctx, IDS_PRINTER_WRITE_ERROR);
            return 0;
        }
    }
    std::fclose(in);
    FinishParagraph();
    // Success is settled only at this point; returning 0 makes PrintJobFile keep the job for
    // another try.
    if (DonePrinting() != 1) {
        PrintMessage(ctx, IDS_PRINTER_WRITE_ERROR);
        return 0;
    }
    return 1;
}
