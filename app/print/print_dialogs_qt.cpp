// The SmartPrint dialog, the printer font chooser and the printer set-up.
#include "app/keyboard/host_edit.h"
#include "app/print/print.h"
#include "app/print/print_internal.h"
#include "app/session/session.h"
#include "app/session/session_control.h"
#include "app/session/strings.h"
#include "app/settings/settings_file.h"
#include "app/ui/dialog_run.h"
#include "libs/zelprint/zelprint.h"
#include "platform/dc.h"
#include "platform/profile.h"
#include "video/context.h"

#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace {

// Each value is also the button's id text and, for Print and Close, the result given to done().
enum : int { SP_PRINT = 1, SP_EDIT, SP_SAVE_AS, SP_DELETE, SP_CLOSE };

// Copies the current job file to a path the user picks, replacing a file already there. Without a
// chooser or a choice it returns false silently; a failed copy shows a message. The job file
// itself stays current.
bool saveCopy(HWND window, TerminalContext* ctx) {
    SessionRecord* s = ctx->session;
    char target[kPathSize] = "";
    if (!GetSessionHooks().chooseSaveFile ||
        !GetSessionHooks().chooseSaveFile(window, IDS_SAVE_AS, target, sizeof target))
        return false;
    std::error_code ec;
    // The error_code form reports failure in ec; the other form would throw out of a button's
    // click handler.
    std::filesystem::copy_file(s->smartPrintFile, target,
                               std::filesystem::copy_options::overwrite_existing, ec);
    if (ec) PrintMessage(ctx, IDS_FILE_ERROR, target);
    return !ec;
}

void runButton(HWND window, TerminalContext* ctx, int button, QLabel* label) {
    SessionRecord* s = ctx->session;
    EnableSmartPrintItem(ctx, false);
    switch (button) {
    case SP_PRINT:
        PrintJobFile(ctx);
        break;
    case SP_EDIT:
        // Delete leaves the dialog open with the name emptied, so Edit and Save as must test for
        // it. PrintJobFile makes the same test itself.
        if (s->smartPrintFile[0]) EditHostFile(ctx, s->smartPrintFile, 0);
        break;
    case SP_SAVE_AS:
        if (s->smartPrintFile[0]) saveCopy(window, ctx);
        break;
    case SP_DELETE:
        // The unlink comes first because ForgetJobFile clears the name it needs.
        if (s->smartPrintFile[0]) unlink(s->smartPrintFile);
        ForgetJobFile(ctx);
        label->clear();
        break;
    default:
        break;
    }
}

} // namespace

void SmartPrintDialog(HWND window, TerminalContext* ctx) {
    SessionRecord* s = ctx->session;
    auto* dialog = new QDialog;
    dialog->setObjectName("SmartPrint");
    dialog->setWindowTitle("SmartPrint");
    auto* grid = new QGridLayout(dialog);
    grid->addWidget(MakeLabel(dialog, "101", "Current Print File:"), 0, 0, 1, 5);
    QLabel* file = MakeLabel(dialog, "102", s->smartPrintFile);
    grid->addWidget(file, 1, 0, 1, 5);
    const struct {
        int id;
        const char* label;
    } buttons[] = {{SP_PRINT, "&Print"},
                   {SP_EDIT, "&Edit"},
                   {SP_SAVE_AS, "&Save as"},
                   {SP_DELETE, "&Delete"},
                   {SP_CLOSE, "&Close"}};
    int column = 0;
    for (const auto& b : buttons) {
        char id[8];
        std::snprintf(id, sizeof id, "%d", b.id);
        QPushButton* button = MakeButton(dialog, id, b.label);
        grid->addWidget(button, 2, column++);
        int which = b.id;
        // The lambda takes copies, since the click comes long after this loop has moved on. With
        // dialog as its context, the connection ends when the dialog is destroyed.
        QObject::connect(button, &QPushButton::clicked, dialog, [=] {
            runButton(window, ctx, which, file);
            // Edit, Save as and Delete keep the dialog open, so a file can be saved and then
            // deleted in one visit. Print closes it even when printing failed.
            if (which == SP_CLOSE || which == SP_PRINT) dialog->done(which);
        });
    }
    RunAndDeleteDialog(window, dialog);
}

void SmartPrintAtExit(HWND window, TerminalContext* ctx) {
    SessionRecord* s = ctx->session;
    if (!(s->printOptions & PRINT_SMARTPRINT) || !s->smartPrintFile[0]) return;
    // The name can outlive the file, for instance when another program removed it.
    if (access(s->smartPrintFile, F_OK) != 0) return;
    SmartPrintDialog(window, ctx);
}

// The size is stored twice: in points for the printer, and as the chooser's own height so that the
// next visit starts from the same font.
void PrintFontChoose(HWND window, TerminalContext* ctx) {
    const char* ini = ctx->session->iniPath;
    LogFont font{};
    ProfileGetString("TERM", "PRINTFONT", "Lineprinter", font.lfFaceName, sizeof font.lfFaceName,
                     ini);
    char height[16];
    ProfileGetString("TERM", "PRINTFONTHEIGHT", "-13", height, sizeof height, ini);
    font.lfHeight = std::atoi(height);
    COLORREF color = 0;
    // A cancelled chooser leaves all three settings as they were.
    if (!ChooseFontFor(window, &font, &color)) return;
    // The chooser's heights are pixels of the screen's logical inch (96);
    // the printer takes points.
    int points = int(std::lround(std::abs(font.lfHeight) * 72.0 / 96));
    // The default height -13 gives 13 * 72 / 96 = 9.75, rounded to 10 points. A height of 0 gives
    // 0 points and becomes 8.
    if (points <= 0) points = 8;
    char text[16];
    std::snprintf(text, sizeof text, "%d", points);
    SettingsWrite("TERM", "PRINTFONTSIZE", text, ini);
    std::snprintf(text, sizeof text, "%d", font.lfHeight);
    SettingsWrite("TERM", "PRINTFONTHEIGHT", text, ini);
    SettingsWrite("TERM", "PRINTFONT", font.lfFaceName, ini);
}

void PrinterSetup(HWND window) {
    // Only a positive result changes the orientation.
    int orientation = SetupPrinter(window);
    if (orientation > 0) ChangeOrientation(window, orientation);
}
