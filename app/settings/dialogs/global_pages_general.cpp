// The General and Printing pages of the Global Settings sheet.
#include "app/print/print.h"
#include "app/session/session_control.h"
#include "app/settings/dialogs/global_pages.h"
#include "app/settings/dialogs/page_controls.h"
#include "app/ui/dialog_run.h"

#include "app/keyboard/smartbuttons.h"
#include "app/session/session.h"
#include "app/settings/global_settings.h"
#include "libs/zelbar/zelbar.h"
#include "platform/dc.h"
#include "platform/paths.h"
#include "platform/window.h"
#include "video/context.h"
#include "video/render.h"
#include "video/zelvideo.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>

#include <cstdio>
#include <string>

namespace {

constexpr int kToolbarPixels = 44;

// Does nothing before there is a window and a normal font. The reset comes first, then a connected
// session has all its rows and columns refreshed, and last the window is marked for repainting.
void rebuildScreen(HWND window, TerminalContext* ctx) {
    if (!window || !ctx->normalFont) return;
    ResetTTYScreen(window, ctx);
    if (ctx->connected) DoRefresh(ctx, 0, ctx->rows, 0, ctx->cols);
    InvalidateRect(window, nullptr);
}

// The state is kept in the context and in the session record, and both are set before the hook
// runs.
void toggleToolbar(HWND window, TerminalContext* ctx, bool on) {
    SessionRecord* s = ctx->session;
    ctx->toolbarOn = on;
    s->toolbarShown = on;
    if (GetSessionHooks().showToolbar) GetSessionHooks().showToolbar(ctx, on);
    // The height must be known before the button bar is moved, as it is sent as the bar's new top.
    // With a border of 1 pixel it is 45 when the toolbar is on, and 0 when it is off.
    ctx->toolbarHeight = on ? kToolbarPixels + GetFrameMetric(FrameMetric::BorderHeight) : 0;
    if (s->hwndButtonBar) SendMessage(s->hwndButtonBar, BAR_SETTOP, WPARAM(ctx->toolbarHeight), 0);
    rebuildScreen(window, ctx);
}

// A directory chooser starting at the current value.
bool chooseDirectory(const char* title, char* path, int size) {
    QString d = QFileDialog::getExistingDirectory(nullptr, QString::fromLatin1(title),
                                                  QString::fromLocal8Bit(path));
    // Qt returns an empty string when the user cancels, and the caller's path is then left
    // untouched.
    if (d.isEmpty()) return false;
    ToBytes(d, path, size);
    return true;
}

void browseRow(QWidget* page, QGridLayout* grid, int row, const BrowseSpec& b, HWND window,
               TerminalContext* ctx) {
    // The handler copies the row description, because callers pass a temporary that is gone by the
    // time the button is clicked. The home pointer inside it is not copied deeply, so that buffer
    // must outlive the page.
    AddBrowseRow(page, grid, row, b, [window, ctx, b](QLineEdit* edit) {
        char path[kPathSize];
        // The chooser gets a scratch copy, so a cancelled choice cannot alter the setting. As it
        // is told b.size, a row's size must not exceed kPathSize.
        std::snprintf(path, sizeof path, "%s", b.home);
        bool chosen = b.directory ? chooseDirectory(b.title, path, b.size)
                                  : ChooseFileByTitle(window, b.titleId, b.title, path, b.size);
        if (!chosen) return;
        // Directories are kept with their separator, as they are read.
        std::string value = b.directory ? WithTrailingSeparator(path) : std::string(path);
        std::snprintf(b.home, std::size_t(b.size), "%s", value.c_str());
        // The field is filled from the stored value, so it shows the added separator and any cut
        // made to fit the buffer.
        edit->setText(FromBytes(b.home));
        // Rows without a key change just the session record here.
        if (b.key) WriteGlobalKey(ctx, b.key);
    });
}

} // namespace

SheetPage MakeGeneralPage(HWND window, TerminalContext* ctx) {
    SessionRecord* s = ctx->session;
    auto* page = new QWidget;
    page->setObjectName("TAB1");
    auto* grid = new QGridLayout(page);
    AddFlag(page, grid, 0, 0, "20101", "Bell on", &ctx->bellOn);
    QCheckBox* toolbar = MakeCheck(page, "20102", "Toolbar", ctx->toolbarOn != 0);
    grid->addWidget(toolbar, 0, 1);
    // The clicked signal comes from the user's action and not from setChecked, so setting the box
    // in code would not rebuild the screen.
    QObject::connect(toolbar, &QCheckBox::clicked, page,
                     [window, ctx](bool on) { toggleToolbar(window, ctx, on); });
    QCheckBox* bar = MakeCheck(page, "20103", "SmartButton Bar", s->buttonBarWanted != 0);
    grid->addWidget(bar, 1, 0);
    QObject::connect(bar, &QCheckBox::clicked, page, [ctx](bool on) {
        // The wish is recorded first, so the session already holds the new state when the bar is
        // renewed or removed.
        ctx->session->buttonBarWanted = on;
        UpdateButtonBar(ctx, on ? BUTTONBAR_RENEW : BUTTONBAR_REMOVE);
    });
    AddFlag(page, grid, 1, 1, "20104", "Ignore Numeric Keypad", &s->ignoreKeypad);
    AddFlag(page, grid, 2, 0, "20105", "Allow Edit Accelerators", &s->editAccelerators);
    QCheckBox* wide = MakeCheck(page, "20106", "Allow 132 Column Scrolling", s->hScroll132 != 0);
    grid->addWidget(wide, 2, 1);
    QObject::connect(wide, &QCheckBox::clicked, page, [window, ctx](bool on) {
        ctx->session->hScroll132 = on;
        ctx->hasHScroll = on ? 1 : 0;
        // With scrolling turned off, an offset left over would keep the view shifted sideways, so
        // it goes back to the first column. There may be no emulator yet.
        if (!on && ctx->emulator) ctx->emulator->hScrollOffset = 0;
        rebuildScreen(window, ctx);
    });
    AddFlag(page, grid, 3, 0, "20113", "Allow Program Calls", &s->allowProgramCalls);
    AddFlag(page, grid, 3, 1, "20114", "DEC LK-450 Keyboard", &s->lk450Keyboard);
    browseRow(page, grid, 4,
              {"20107", "20108", "WAV File", 3011, "Define File Transfer .WAV File", s->wavFile,
               255, "WAVFILE", false},
              window, ctx);
    browseRow(page, grid, 5,
              {"20109", "20110", "Upload Directory", 0, "Select UpLoad Directory", s->uploadDir,
               255, "UPLOAD", true},
              window, ctx);
    browseRow(page, grid, 6,
              {"20111", "20112", "Download Directory", 0, "Select DownLoad Directory",
               s->downloadDir, 255, "DOWNLOAD", true},
              window, ctx);
    AddFlag(page, grid, 7, 0, "5821",
            "X11 selection: PRIMARY, middle-click paste, Ctrl+Shift+C/V, word and line clicks",
            &s->x11Selection);
    // The field is looked up by its id when the step runs, so the page must still exist then. The
    // size of 255 counts the terminating null.
    auto apply = [page, s] { ToBytes(Control<QLineEdit>(page, "20108")->text(), s->wavFile, 255); };
    return {page, "General", apply, false};
}

SheetPage MakePrintingPage(HWND window, TerminalContext* ctx) {
    SessionRecord* s = ctx->session;
    auto* page = new QWidget;
    page->setObjectName("TAB2");
    auto* grid = new QGridLayout(page);
    const char* options[] = {"Delete file after printing",
                             "Save data in file",
                             "Send to Windows printer",
                             "Invoke user-defined printing program",
                             "Invoke user-defined editing program",
                             "Write direct to the printer port",
                             "Send direct to Windows spool queue",
                             "SmartPrint"};
    // The position of a text in the array is its bit number in printOptions, so reordering the
    // texts would change what saved settings mean. Bit 5 gets id 635, row 2, column 1 and "Write
    // direct to the printer port".
    for (int bit = 0; bit < 8; ++bit) {
        char id[8];
        std::snprintf(id, sizeof id, "%d", 630 + bit);
        AddBit(page, grid, bit / 2, bit % 2, id, options[bit], &s->printOptions, bit);
    }
    // Only the value 1 means append; 0 and every other value show as Overwrite. The pair excludes
    // each other because both buttons have the same parent.
    QRadioButton* append = MakeRadio(page, "640", "Append", s->userPrintAppend == 1);
    QRadioButton* overwrite = MakeRadio(page, "641", "Overwrite", s->userPrintAppend != 1);
    grid->addWidget(append, 4, 0);
    grid->addWidget(overwrite, 4, 1);
    QObject::connect(append, &QRadioButton::clicked, page, [s] { s->userPrintAppend = 1; });
    QObject::connect(overwrite, &QRadioButton::clicked, page, [s] { s->userPrintAppend = 0; });
    browseRow(page, grid, 5,
              {"645", "644", "Print File", 3008, "Select Print File", s->userPrintFile, 255,
               nullptr, false},
              window, ctx);
    // This row and the next edit the same session fields as the Applications page. Having no key,
    // they do not write the choice to the settings file themselves, while that page's rows do.
    browseRow(page, grid, 6,
              {"646", "648", "Editing Program", 3013, "Define Editor", s->editorProgram, 255,
               nullptr, false},
              window, ctx);
    browseRow(page, grid, 7,
              {"647", "649", "Printing Program", 3014, "Define Printer", s->printerProgram, 255,
               nullptr, false},
              window, ctx);
    QPushButton* font = MakeButton(page, "643", "Select &Font");
    QPushButton* setup = MakeButton(page, "642", "Setup &Printer");
    QObject::connect(font, &QPushButton::clicked, page,
                     [window, ctx] { PrintFontChoose(window, ctx); });
    QObject::connect(setup, &QPushButton::clicked, page, [window] { PrinterSetup(window); });
    grid->addWidget(font, 8, 0);
    grid->addWidget(setup, 8, 1);
    // Of the three file rows, the print file is the one whose field text is copied on OK or Apply;
    // the two programs are stored when chosen.
    auto apply = [page, s] {
        ToBytes(Control<QLineEdit>(page, "644")->text(), s->userPrintFile, 255);
    };
    return {page, "Printing", apply, false};
}
