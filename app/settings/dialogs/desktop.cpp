// The Desktop dialog: the current host's presentation settings.
#include "app/settings/dialogs/settings_dialogs.h"
#include "app/ui/dialog_run.h"

#include "app/net/telnet.h"
#include "app/session/choosers.h"
#include "app/session/commands.h"
#include "app/session/session.h"
#include "app/session/session_control.h"
#include "app/settings/emulations.h"
#include "app/settings/host_profile.h"
#include "app/settings/settings_file.h"
#include "platform/bounded.h"
#include "platform/msgbox.h"
#include "platform/profile.h"
#include "platform/window.h"
#include "video/context.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <cstdio>
#include <cstring>

namespace {

// Upper limits for a typed screen size, applied in takeValues.
constexpr int kMaxDesktopRows = 50;
constexpr int kMaxDesktopCols = 132;

// What the dialog decides beyond the records: the new screen size.
struct DesktopResult {
    int rows;
    int cols;
};

// Access to the dialog's controls by number. on() goes through QAbstractButton, so it reads check
// boxes and radio buttons alike. number() gives 0 for an empty or non-numeric field, which
// takeValues relies on for rows and columns.
struct Desktop {
    QDialog* dlg;
    template <typename T> T* at(const char* id) const { return Control<T>(dlg, id); }
    bool on(const char* id) const { return at<QAbstractButton>(id)->isChecked(); }
    int number(const char* id) const { return at<QLineEdit>(id)->text().toInt(); }
};

// Builds a titled box of radio buttons and checks the one at position checked; -1 leaves them all
// clear. The buttons share the box as parent, so Qt makes them exclusive within it and not across
// the other groups.
QGroupBox* radioGroup(QWidget* parent, const char* title,
                      std::initializer_list<std::pair<const char*, const char*>> radios,
                      int checked) {
    auto* box = new QGroupBox(QString::fromLatin1(title), parent);
    auto* lay = new QVBoxLayout(box);
    int i = 0;
    for (auto& r : radios)
        lay->addWidget(MakeRadio(box, r.first, r.second, i++ == checked));
    return box;
}

// TERMID as a drop-down of the usual names, still free to edit: the edit
// keeps its number, so it reads and writes as the plain field did.
QComboBox* terminalTypeBox(QWidget* parent, TerminalContext* ctx) {
    auto* box = new QComboBox(parent);
    box->setObjectName("5802");
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    for (const std::string& name : TerminalTypeChoices())
        box->addItem(QString::fromStdString(name));
    // The inner edit exists only once the box is editable, so setEditable must come first. The
    // dialog reads the type through 541, not through the box's own number.
    box->lineEdit()->setObjectName("541");
    box->lineEdit()->setMaxLength(19);
    // Set after the names are added, because the first item added to an empty box becomes current
    // and would replace the text. A stored type that is not among the names is shown all the same.
    box->setEditText(FromBytes(ctx->emulator->termId));
    return box;
}

// Which of the names the emulation matches, for the name shown.
QLabel* terminalTypeNote(QWidget* parent, TerminalContext* ctx) {
    // Finds the edit 541 under the same parent, so terminalTypeBox must have run before this.
    auto* note = MakeLabel(parent, "5803", "");
    note->setWordWrap(true);
    auto* edit = Control<QLineEdit>(parent, "541");
    auto show = [note, edit, emulation = ctx->emulationSetting] {
        note->setText(QString::fromStdString(
            TerminalTypeNote(edit->text().toStdString(), emulation, kTermTypeMax)));
    };
    // The note refreshes on every keystroke, against the emulation in force when the dialog was
    // built. The label is the connection's context, so the link ends with it. The direct call
    // below fills in the first text, for which no change signal comes.
    QObject::connect(edit, &QLineEdit::textChanged, note, show);
    show();
    return note;
}

// Fills every control from the records. takeValues reads the same numbers back, so a new setting
// needs a line in both.
void buildFields(QDialog* dlg, QGridLayout* grid, TerminalContext* ctx) {
    SessionRecord* s = ctx->session;
    EmulatorState* es = ctx->emulator;
    auto* group = new QGroupBox(FromBytes(s->hostName), dlg);
    group->setObjectName("553");
    auto* g = new QGridLayout(group);
    g->addWidget(MakeLabel(group, nullptr, "Terminal Type"), 0, 0);
    g->addWidget(terminalTypeBox(group, ctx), 0, 1);
    g->addWidget(terminalTypeNote(group, ctx), 5, 0, 1, 2);
    g->addWidget(MakeLabel(group, nullptr, "Answer Back:"), 1, 0);
    g->addWidget(MakeEdit(group, "561", FromBytes(es->answerback), 30), 1, 1);
    g->addWidget(MakeLabel(group, nullptr, "Scroll Back"), 2, 0);
    g->addWidget(MakeEdit(group, "548", QString::number(ctx->scrollLines), 5), 2, 1);
    g->addWidget(MakeLabel(group, nullptr, "Rows"), 3, 0);
    g->addWidget(MakeEdit(group, "544", QString::number(ctx->rows), 3), 3, 1);
    g->addWidget(MakeLabel(group, nullptr, "Columns"), 4, 0);
    g->addWidget(MakeEdit(group, "540", QString::number(ctx->cols), 4), 4, 1);
    grid->addWidget(group, 0, 0, 1, 3);
    // A width other than 80 or 132, such as 100, gives -1 and leaves both radios clear; the edit
    // still shows the real number.
    int colsChecked = ctx->cols == 80 ? 0 : ctx->cols == 132 ? 1 : -1;
    grid->addWidget(radioGroup(dlg, "Columns", {{"542", "80"}, {"543", "132"}}, colsChecked), 1, 0);
    grid->addWidget(radioGroup(dlg, "Backspace", {{"551", "Delete"}, {"552", "Backspace"}},
                               ctx->backSpaceSendsDel == 1 ? 0 : 1),
                    1, 1);
    // Turns the stored value into a radio position: 1 is CRLF at 0, 2 is LF at 1, and anything
    // else is CR at 2. takeValues maps them back to 1, 2 and 0.
    int nl = ctx->newLineSend == 1 ? 0 : ctx->newLineSend == 2 ? 1 : 2;
    grid->addWidget(radioGroup(dlg, "Return", {{"549", "CRLF"}, {"573", "LF"}, {"550", "CR"}}, nl),
                    1, 2);
    grid->addWidget(radioGroup(dlg, "Time", {{"557", "Elapsed"}, {"558", "Time of day"}},
                               s->elapsedClock == 1 ? 0 : 1),
                    2, 0);
    grid->addWidget(radioGroup(dlg, "Cursor", {{"559", "Line"}, {"560", "Block"}},
                               ctx->blockCursor == 0 ? 0 : 1),
                    2, 1);
    // Here the stored mode is itself the position: 0 selects text, 1 moves the cursor, 2 reports
    // row and column. The radios must keep this order.
    grid->addWidget(
        radioGroup(
            dlg, "Left Mouse Click",
            {{"567", "Select Text"}, {"568", "Cursor Position"}, {"569", "Mouse Row/Column"}},
            s->leftClickMode),
        2, 2);
    auto* checks = new QGridLayout;
    struct Check {
        const char* id;
        const char* label;
        bool on;
    };
    // Number, label and starting state of each check box. "Slow Scroll" is the inverse of
    // fastScroll, and the two disconnect boxes are bits 1 and 2 of quickFlags. takeValues undoes
    // both conversions.
    const Check list[] = {
        {"545", "Local Echo", ctx->localEcho != 0},
        {"554", "Autowrap", ctx->autoWrap != 0},
        {"537", "Slow Scroll", es->fastScroll == 0},
        {"556", "Exit on Disconnect", (s->quickFlags & 1) != 0},
        {"555", "No Disconnect", (s->quickFlags & 2) != 0},
        {"562", "Add CR to received LF", es->forceCr != 0},
        {"572", "Add LF to received CR", es->forceLf != 0},
        {"563", "Select linemode for local input", es->lineMode != 0},
        {"566", "Exclude this host from firewall setting", ctx->firewall != 0},
        {"570", "Add input data window to the StatusBar", s->statusInputWindow != 0},
        {"574", "Disable Application Mode", s->noAppMode != 0},
        {"538", "Enable F-Secure", false},
        {"5801", "Alternate screen (full-screen programs restore the screen)",
         es->altScreenAllowed != 0},
        {"5820", "Bracketed paste (the host tells a paste from typing)",
         es->bracketedPasteAllowed != 0},
        {"5804", "Alt sends ESC (Alt+key as Meta)", s->altSendsEscape != 0},
        {"5822", "UTF-8 (the host's text; code pages when off)", es->utf8Mode != 0},
        {"5830", "xterm sequences (column and row moves, repeat, colour erase, 256 colours)",
         es->xtermSequences != 0},
    };
    int i = 0;
    for (const Check& c : list) {
        // Two boxes to a row, filled left to right: entry 5 lands in row 2, column 1.
        checks->addWidget(MakeCheck(dlg, c.id, c.label, c.on), i / 2, i % 2);
        ++i;
    }
    grid->addLayout(checks, 3, 0, 1, 3);
}

void buildButtons(QDialog* dlg, QGridLayout* grid) {
    auto* row = new QHBoxLayout;
    const char* buttons[][2] = {{"1", "OK"},          {"2", "Cancel"},      {"539", "&Help"},
                                {"564", "&Security"}, {"565", "&F-Secure"}, {"571", "FTP Command"}};
    for (auto& b : buttons)
        row->addWidget(MakeButton(dlg, b[0], b[1]));
    grid->addLayout(row, 4, 0, 1, 3);
    // Makes Enter press OK.
    Control<QPushButton>(dlg, "1")->setDefault(true);
}

// OK: every value back into the records.
DesktopResult takeValues(const Desktop& d, TerminalContext* ctx) {
    SessionRecord* s = ctx->session;
    EmulatorState* es = ctx->emulator;
    // The edit stops at 19 characters, one short of the 20 given here.
    ToBytes(d.at<QLineEdit>("541")->text(), es->termId, 20);
    ToBytes(d.at<QLineEdit>("561")->text(), es->answerback, sizeof es->answerback);
    // Keeps the count within 0 to 32767: 40000 becomes 32767, and an empty field becomes 0.
    ctx->scrollLines = std::clamp(d.number("548"), 0, 32767);
    // Only the upper row limit is applied here; the next line handles zero and below. "60" gives
    // 50, while an empty field gives 0 and so falls back to the current rows.
    DesktopResult r{std::min(d.number("544"), kMaxDesktopRows), d.number("540")};
    if (r.rows <= 0) r.rows = ctx->rows;
    // The same rule for columns in one step: "200" becomes 132, and "0" or an empty field keeps
    // the current width.
    r.cols = r.cols <= 0 ? ctx->cols : std::min(r.cols, kMaxDesktopCols);
    ctx->backSpaceSendsDel = d.on("551") ? 1 : 0;
    ctx->newLineSend = d.on("549") ? 1 : d.on("573") ? 2 : 0;
    s->elapsedClock = d.on("557") ? 1 : 0;
    ctx->blockCursor = d.on("559") ? 0 : 1;
    s->leftClickMode = d.on("568") ? 1 : d.on("569") ? 2 : 0;
    ctx->localEcho = d.on("545");
    ctx->autoWrap = d.on("554");
    es->fastScroll = !d.on("537");
    // Both boxes ticked give 3. The value is rebuilt from these two boxes alone.
    s->quickFlags = (d.on("556") ? 1 : 0) | (d.on("555") ? 2 : 0);
    es->forceCr = d.on("562");
    es->forceLf = d.on("572");
    es->lineMode = d.on("563");
    es->altScreenAllowed = d.on("5801") ? 1 : 0;
    es->bracketedPasteAllowed = d.on("5820") ? 1 : 0;
    es->xtermSequences = d.on("5830") ? 1 : 0;
    // Withdrawing the permission also ends a bracketed paste mode that is already on; otherwise it
    // would stay active in the emulator after OK.
    if (!es->bracketedPasteAllowed) es->bracketedPasteMode = 0;
    s->altSendsEscape = d.on("5804") ? 1 : 0;
    es->utf8Mode = d.on("5822") ? 1 : 0;
    ctx->firewall = d.on("566");
    s->statusInputWindow = d.on("570");
    s->noAppMode = d.on("574");
    s->scanCodes = 0;
    return r;
}

// Wires the buttons. OK and Cancel end the dialog; the others act while it stays open. result must
// live until the dialog has ended, since OK writes the new size through it.
void connectButtons(const Desktop& d, HWND window, TerminalContext* ctx, DesktopResult* result) {
    QDialog* dlg = d.dlg;
    auto click = [dlg](const char* id, auto f) {
        QObject::connect(Control<QAbstractButton>(dlg, id), &QAbstractButton::clicked, dlg, f);
    };
    // The 80 and 132 radios work by filling in the Columns edit. takeValues reads that edit and
    // not the radios, so a number typed afterwards wins.
    click("542", [d] { d.at<QLineEdit>("540")->setText("80"); });
    click("543", [d] { d.at<QLineEdit>("540")->setText("132"); });
    // This box takes effect at once: the record is set first so that the rebuilt status bar sees
    // the new value. The hook may be unset, in which case just the record changes.
    click("570", [d, window, ctx] {
        ctx->session->statusInputWindow = d.on("570");
        if (GetSessionHooks().rebuildStatusBar) GetSessionHooks().rebuildStatusBar(window, ctx);
    });
    // The size has to be in *result before done(1), because DesktopDialog reads it as soon as the
    // dialog returns.
    click("1", [d, ctx, result] {
        *result = takeValues(d, ctx);
        d.dlg->done(1);
    });
    click("2", [dlg] { dlg->done(0); });
    click("539", [window] {
        if (window) SendMessage(window, WM_COMMAND, CMD_HELP_KEYWORD, LPARAM(kHelpDesktop));
    });
    click("564", [window, ctx] { SecurityDialog(window, ctx); });
    click("565", [window, ctx] { SshSettingsSave(window, ctx); });
    click("571", [ctx] { EditFtpCommand(ctx); });
}

} // namespace

// Asks for the host's FTP command line and returns 1 when it was changed, 0 when the prompt was
// not confirmed. In that case neither the session nor the settings file is touched.
int EditFtpCommand(TerminalContext* ctx) {
    SessionRecord* s = ctx->session;
    // The host's stored command line is the starting text, not what the
    // session last used.
    char stored[1024];
    ProfileGetString(s->hostName, "FTPCOMMAND", "", stored, sizeof stored, s->iniPath);
    if (PromptLine(ctx, "Enter FTP Command Line", stored) != IDOK) return 0;
    // PromptLine leaves its answer in promptAnswer. It is cut to the size of ftpCommand first, and
    // the file is then written from that field, so the session and the file hold the same text.
    CopyBounded(s->ftpCommand, sizeof s->ftpCommand, s->promptAnswer);
    SettingsWrite(s->hostName, "FTPCOMMAND", s->ftpCommand, s->iniPath);
    return 1;
}

QDialog* CreateDesktopDialog(HWND window, TerminalContext* ctx) {
    // Each result holder lives as long as its dialog.
    auto* dlg = new QDialog;
    // Starts as the current size, so a dialog closed without OK reports no change.
    auto* result = new DesktopResult{ctx->rows, ctx->cols};
    QObject::connect(dlg, &QObject::destroyed, [result] { delete result; });
    // The pointer is hung on the dialog as a property, which is how DesktopDialog gets at the size
    // when all it has is the QDialog.
    dlg->setProperty("desktopResult", QVariant::fromValue<void*>(result));
    dlg->setObjectName("DESKTOP");
    dlg->setWindowTitle("Desktop");
    auto* grid = new QGridLayout(dlg);
    ctx->session->sshEnabled = 0;
    buildFields(dlg, grid, ctx);
    buildButtons(dlg, grid);
    Desktop d{dlg};
    // Greyed out for good, matching the fixed "false" this box gets in buildFields.
    d.at<QCheckBox>("538")->setEnabled(false);
    d.at<QPushButton>("564")->setEnabled(ctx->session->desLibraryPresent != 0);
    connectButtons(d, window, ctx, result);
    return dlg;
}

// Runs the dialog, then applies and saves what OK stored. Returns 1 for OK and 0 for any other
// ending.
int DesktopDialog(HWND window, TerminalContext* ctx) {
    QDialog* dlg = CreateDesktopDialog(window, ctx);
    int ok = RunDialog(window, dlg);
    auto* result = static_cast<DesktopResult*>(dlg->property("desktopResult").value<void*>());
    // Copied out before the dialog is deleted, since its destruction frees the result object as
    // well.
    DesktopResult r = *result;
    delete dlg;
    if (ok != 1) return 0;
    // An unchanged size skips the resize. With a window and a hook, the hook does the work;
    // without either of them the numbers go straight into ctx.
    if (r.rows != ctx->rows || r.cols != ctx->cols) {
        if (window && GetSessionHooks().applyScreenSize) {
            GetSessionHooks().applyScreenSize(window, ctx, r.rows, r.cols);
        } else {
            ctx->rows = r.rows;
            ctx->cols = r.cols;
        }
    }
    // Comes after the size step, so that a size set directly in ctx above is there when the host
    // is saved.
    SaveHost(ctx);
    if (window) SendMessage(window, WM_TIMER, TIMER_CLOCK, 0); // the clock pane at once
    // takeValues sets autoWrap in the context alone; this carries it over to the running emulator.
    ctx->emulator->wrapMode = ctx->autoWrap;
    return 1;
}
