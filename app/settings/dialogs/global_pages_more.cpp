// The File Transfer, Applications, Firewall and Graphics pages of the
// Global Settings sheet.
#include "app/settings/dialogs/global_pages.h"
#include "app/settings/dialogs/page_controls.h"
#include "app/ui/dialog_run.h"

#include "app/session/program_args.h"
#include "app/session/session.h"
#include "app/session/session_control.h"
#include "app/settings/global_settings.h"
#include "video/context.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>

#include <algorithm>
#include <cstdio>

namespace {

// A chooser row whose choice is written to the settings file at once.
void programRow(QWidget* page, QGridLayout* grid, int row, const BrowseSpec& b, HWND window,
                TerminalContext* ctx) {
    // The row description is copied into the handler, since the caller's array is gone when the
    // button is clicked; its home pointer must stay valid as long as the page.
    AddBrowseRow(page, grid, row, b, [window, ctx, b](QLineEdit* edit) {
        char path[kPathSize];
        std::snprintf(path, sizeof path, "%s", b.home);
        // A cancelled choice returns before the record, the field or the settings file is touched.
        if (!ChooseFileByTitle(window, b.titleId, b.title, path, b.size)) return;
        std::snprintf(b.home, std::size_t(b.size), "%s", path);
        edit->setText(FromBytes(b.home));
        if (b.key) WriteGlobalKey(ctx, b.key);
    });
}

int delayOf(QWidget* page, const char* id) {
    bool ok = false;
    // Nine digits at most keep the number within an int. "1234567890" is read as 123456789, "-5"
    // is raised to 0, and empty text or "12ab" fails to convert and also gives 0.
    long n = Control<QLineEdit>(page, id)->text().left(9).toLong(&ok);
    return ok ? int(std::clamp(n, 0L, 999999999L)) : 0;
}

} // namespace

// The option boxes are bound straight to transferOptions, so the apply step has just the two
// delays to collect.
SheetPage MakeTransferPage(HWND, TerminalContext* ctx) {
    SessionRecord* s = ctx->session;
    auto* page = new QWidget;
    page->setObjectName("TAB3");
    auto* grid = new QGridLayout(page);
    const char* options[] = {"No window",
                             "Process subdirectories",
                             "Use Full Pathname",
                             "Use crash recovery",
                             "Block before write",
                             "Strip carriage return (CR) on outgoing files",
                             "Add carriage return (CR) on received files",
                             "Transfer if newer (zmnew)",
                             "Transfer if newer or longer (zmnewl)",
                             "Transfer if different (zmdiff)",
                             "Protect Existing Destination File (zmprot)",
                             "Overwrite existing file always (zmclob)",
                             "Append to existing file if any (zmapnd)",
                             "Text",
                             "Binary"};
    // Bit 15 has no box; it is kept as read.
    for (int bit = 0; bit < 15; ++bit) {
        char id[8];
        std::snprintf(id, sizeof id, "%d", 600 + bit);
        // The bit number picks the text, the id and the place, so the order of the texts must
        // follow the stored bits. Bit 13 is "Text" with id 613 in row 6, column 1; bit 14 ends the
        // grid in row 7, which is why the delays start at row 8.
        AddBit(page, grid, bit / 2, bit % 2, id, options[bit], &s->transferOptions, bit);
    }
    grid->addWidget(MakeLabel(page, nullptr, "Delay-1"), 8, 0);
    grid->addWidget(MakeEdit(page, "621", QString::number(s->charDelay), 9), 8, 1);
    grid->addWidget(MakeLabel(page, nullptr, "Delay-2"), 9, 0);
    grid->addWidget(MakeEdit(page, "622", QString::number(s->lineDelay), 9), 9, 1);
    auto apply = [page, s] {
        s->charDelay = delayOf(page, "621");
        s->lineDelay = delayOf(page, "622");
    };
    return {page, "File Transfer", apply, false};
}

SheetPage MakeApplicationsPage(HWND window, TerminalContext* ctx) {
    SessionRecord* s = ctx->session;
    auto* page = new QWidget;
    page->setObjectName("TAB4");
    auto* grid = new QGridLayout(page);
    // The array is local, but the home pointers in it lead to the session record, which the click
    // handlers go on using after this function returns.
    const BrowseSpec rows[] = {
        {"20401", "20402", "FTP Server", 3012, "Define FTP Server", s->ftpServerProgram, 255,
         "FTPSERVER", false},
        {"20403", "20404", "Edit Program", 3013, "Define Editor", s->editorProgram, 255, "EDITOR",
         false},
        {"20405", "20406", "Printer Program", 3014, "Define Printer", s->printerProgram, 255,
         "PRINTER", false},
        {"20407", "20408", "WWW Browser", 3015, "Define Browser", s->browserProgram, 255, "BROWSER",
         false},
        {"20409", "20410", "FTP Program", 3024, "Define FTP Program", s->ftpClientProgram, 255,
         "FTPPROGRAM", false},
    };
    int r = 0;
    for (const BrowseSpec& b : rows)
        programRow(page, grid, r++, b, window, ctx);
    // No apply step is needed, as a chosen program is stored and written at once.
    return {page, "Applications", nullptr, false};
}

SheetPage MakeFirewallPage(HWND window, TerminalContext* ctx) {
    SessionRecord* s = ctx->session;
    auto* page = new QWidget;
    page->setObjectName("TAB5");
    auto* grid = new QGridLayout(page);
    // The two flags are shown as one choice of three. Should both be set, TIS wins: its button is
    // checked, the Socks button is not, and the next apply clears the Socks flag.
    bool none = !s->firewallTis && !s->firewallSocks;
    grid->addWidget(MakeRadio(page, "888", "Disable", none), 0, 0);
    grid->addWidget(MakeRadio(page, "885", "Standard TIS Firewall", s->firewallTis && !none), 0, 1);
    grid->addWidget(MakeRadio(page, "887", "Socks Firewall", !s->firewallTis && s->firewallSocks),
                    0, 2);
    const char* labels[] = {"Firewall Name", "Port", "Script", "User"};
    const char* ids[] = {"880", "881", "882", "886"};
    const char* values[] = {s->firewallName, s->firewallPort, s->firewallScript, s->firewallUser};
    // Each limit is one less than the size given to ToBytes in the apply step, which leaves room
    // for the null: 254 for 255, and 8 for 9. Change them together.
    const int limits[] = {254, 8, 254, 254};
    for (int i = 0; i < 4; ++i) {
        grid->addWidget(MakeLabel(page, nullptr, labels[i]), i + 1, 0);
        grid->addWidget(MakeEdit(page, ids[i], FromBytes(values[i]), limits[i]), i + 1, 1, 1, 2);
    }
    QPushButton* select = MakeButton(page, "883", "&Select Script");
    QPushButton* edit = MakeButton(page, "884", "&Edit Script");
    grid->addWidget(select, 5, 1);
    grid->addWidget(edit, 5, 2);
    // This lookup has to follow the loop above, which creates the field.
    auto* script = Control<QLineEdit>(page, "882");
    QObject::connect(select, &QPushButton::clicked, page, [window, script] {
        char path[kPathSize];
        ToBytes(script->text(), path, sizeof path);
        // The chosen script goes into the field alone and reaches the session with the apply step,
        // so Cancel on the sheet drops it.
        if (ChooseFileByTitle(window, 3002, "Select Script File", path, sizeof path))
            script->setText(FromBytes(path));
    });
    QObject::connect(edit, &QPushButton::clicked, page, [ctx, script] {
        // The editor is an optional hook; without it, or with no script named, the button does
        // nothing.
        if (script->text().isEmpty() || !GetSessionHooks().editFile) return;
        // The script opened is the one now in the field, applied or not. The byte array is a
        // temporary that ends with this statement, so the pointer is valid just for the call.
        GetSessionHooks().editFile(ctx, script->text().toLocal8Bit().constData());
    });
    auto apply = [page, s] {
        auto text = [page](const char* id) { return Control<QLineEdit>(page, id)->text(); };
        // Disable has no flag of its own: with that button checked both others are off, and both
        // flags become 0.
        s->firewallTis = Control<QRadioButton>(page, "885")->isChecked();
        s->firewallSocks = Control<QRadioButton>(page, "887")->isChecked();
        ToBytes(text("880"), s->firewallName, 255);
        ToBytes(text("881"), s->firewallPort, 9);
        ToBytes(text("882"), s->firewallScript, 255);
        ToBytes(text("886"), s->firewallUser, 255);
    };
    return {page, "Firewall", apply, true};
}

SheetPage MakeGraphicsPage(HWND, TerminalContext* ctx) {
    SessionRecord* s = ctx->session;
    auto* page = new QWidget;
    page->setObjectName("TAB6");
    auto* grid = new QGridLayout(page);
    QRadioButton* keep =
        MakeRadio(page, "21000", "Keep line-drawing characters", s->graphicsSave != 2);
    QRadioButton* plain =
        MakeRadio(page, "21001", "Substitute +, :, - and | for line drawing", s->graphicsSave == 2);
    grid->addWidget(keep, 0, 0);
    grid->addWidget(plain, 1, 0);
    QObject::connect(keep, &QRadioButton::clicked, page, [s] { s->graphicsSave = 1; });
    QObject::connect(plain, &QRadioButton::clicked, page, [s] { s->graphicsSave = 2; });
    // The clicks have already stored the choice, so there is no apply step, yet the page still
    // enables the Apply button while it is shown.
    return {page, "Graphics", nullptr, true};
}
