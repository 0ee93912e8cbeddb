// Screen Colors and ANSI Colors: the host's seven colour slots and the
// sixteen ANSI colours, changed at once and saved with the host.
#include "app/settings/dialogs/settings_dialogs.h"
#include "app/ui/dialog_run.h"

#include "app/session/commands.h"
#include "app/session/session.h"
#include "app/settings/ansi_colors.h"
#include "app/settings/color_presets.h"
#include "app/settings/host_profile.h"
#include "platform/dc.h"
#include "platform/window.h"
#include "video/context.h"

#include <QCheckBox>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <string>

#include <cstdio>

namespace {

// An attribute of the list: the slot "Change Color" edits and the pair the
// sample shows (text on background).
struct ColorChoice {
    // Object name of the attribute's radio button, by which chosen() finds it.
    const char* id;
    const char* label;
    // For the background rows this differs from text, since the slot edited is the one behind the
    // sample.
    int slot;
    int text;
    int background;
};
constexpr ColorChoice kChoices[] = {
    {"967", "Normal Text", PALETTE_NORMAL, PALETTE_NORMAL, PALETTE_BACKGROUND},
    {"962", "Bold Text", PALETTE_BOLD, PALETTE_BOLD, PALETTE_BACKGROUND},
    {"963", "Underline Text", PALETTE_UNDERLINE, PALETTE_UNDERLINE, PALETTE_BACKGROUND},
    {"964", "Blinking Text", PALETTE_BLINK, PALETTE_BLINK, PALETTE_BACKGROUND},
    {"972", "Screen Background", PALETTE_BACKGROUND, PALETTE_NORMAL, PALETTE_BACKGROUND},
    {"960", "Reverse Video Text", PALETTE_REVERSE, PALETTE_REVERSE, PALETTE_REVERSE_BG},
    {"971", "Reverse Video Background", PALETTE_REVERSE_BG, PALETTE_REVERSE, PALETTE_REVERSE_BG},
};

QColor qcolor(COLORREF c) {
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

// The ANSI colours lie in two separate runs of the palette; the chooser wants them in one array of
// sixteen.
void customColors(const TerminalContext* ctx, COLORREF out[16]) {
    for (int i = 0; i < kAnsiColorCount; ++i)
        out[i] = ctx->palette[AnsiColorSlot(i)];
}

const ColorChoice* chosen(QDialog* dlg) {
    for (const ColorChoice& c : kChoices)
        if (Control<QRadioButton>(dlg, c.id)->isChecked()) return &c;
    // With no button checked the answer is Screen Background, the entry the dialog also starts on.
    // The index has to follow kChoices if its order changes.
    return &kChoices[4];
}

// Reads the colours from ctx->palette, so a change has to be stored there before this is called.
void showSample(QDialog* dlg, const TerminalContext* ctx) {
    const ColorChoice* c = chosen(dlg);
    auto* sample = Control<QListWidget>(dlg, "973");
    QPalette pal = sample->palette();
    pal.setColor(QPalette::Base, qcolor(ctx->palette[c->background]));
    pal.setColor(QPalette::Text, qcolor(ctx->palette[c->text]));
    sample->setPalette(pal);
}

// The new screen background becomes the brush, the window's background and
// the logo's.
void backgroundChanged(TerminalContext* ctx) {
    SessionRecord* s = ctx->session;
    s->colorBg = ctx->palette[PALETTE_BACKGROUND];
    // The brush holds a fixed colour, so it is replaced; the old one is deleted first so it
    // doesn't leak.
    if (ctx->backgroundBrush) DeleteBrush(ctx->backgroundBrush);
    ctx->backgroundBrush = CreateSolidBrush(s->colorBg);
    s->logo.logoBackground = s->colorBg;
}

void repaintAndSave(TerminalContext* ctx) {
    if (ctx->window) {
        // InvalidateRect only marks the window; UpdateWindow paints it at once, so the new colours
        // show while the dialog is still open. Without a window the host is just saved.
        InvalidateRect(ctx->window, nullptr);
        UpdateWindow(ctx->window);
    }
    SaveHost(ctx);
}

void changeColor(HWND window, QDialog* dlg, TerminalContext* ctx) {
    const ColorChoice* c = chosen(dlg);
    COLORREF custom[16];
    customColors(ctx, custom);
    COLORREF color = ctx->palette[c->slot];
    if (!ChooseColorFor(window, &color, custom)) return;
    // The palette comes first, because backgroundChanged and showSample read the colour from
    // there.
    ctx->palette[c->slot] = color;
    SessionRecord* s = ctx->session;
    // Where the session keeps its copy of a slot's colour, indexed by the slot number; a null
    // entry has none here. The background is handled apart, because it also needs a new brush.
    COLORREF* homes[16] = {};
    homes[8] = &s->colorReverse;
    homes[9] = &s->colorReverseBg;
    homes[10] = &s->colorBold;
    homes[11] = &s->colorUnderline;
    homes[12] = &s->colorBlink;
    homes[15] = &s->colorFg;
    if (c->slot == PALETTE_BACKGROUND)
        backgroundChanged(ctx);
    else if (homes[c->slot])
        *homes[c->slot] = color;
    showSample(dlg, ctx);
    repaintAndSave(ctx);
}

void applyPreset(QDialog* dlg, TerminalContext* ctx, ColorPreset preset) {
    // ApplyColorPreset already sets the palette and the session's colours, but not the brush and
    // the logo, so backgroundChanged has to follow it.
    ApplyColorPreset(ctx, preset);
    backgroundChanged(ctx);
    showSample(dlg, ctx);
    repaintAndSave(ctx);
}

// The preset button: a menu of the colour sets it can apply.
QPushButton* presetButton(QDialog* dlg, TerminalContext* ctx) {
    QPushButton* button = MakeButton(dlg, "5804", "Preset");
    auto* menu = new QMenu(button);
    const std::pair<const char*, const char*> names[] = {{"5805", "Defaults"},
                                                         {"5806", "Linux console"}};
    const ColorPreset presets[] = {ColorPreset::Defaults, ColorPreset::LinuxConsole};
    for (int i = 0; i < 2; ++i) {
        QAction* action = menu->addAction(QString::fromLatin1(names[i].second));
        action->setObjectName(names[i].first);
        ColorPreset preset = presets[i];
        // preset is captured by value because the action fires long after the loop. With dlg as
        // the context, the connection ends with the dialog.
        QObject::connect(action, &QAction::triggered, dlg,
                         [dlg, ctx, preset] { applyPreset(dlg, ctx, preset); });
    }
    // setMenu doesn't take ownership; the menu goes with the button because it was made as its
    // child.
    button->setMenu(menu);
    return button;
}

QString sampleLine() {
    QString s;
    for (char ch = '"'; ch <= 'Z'; ++ch)
        s.append(QChar(ch));
    return s;
}

} // namespace

QDialog* CreateScreenColorsDialog(HWND window, TerminalContext* ctx) {
    // Has no parent, so the caller owns it; ScreenColorsDialog hands it to RunAndDeleteDialog.
    auto* dlg = new QDialog;
    dlg->setObjectName("COLORS");
    dlg->setWindowTitle("Screen Colors");
    auto* grid = new QGridLayout(dlg);
    auto* group = new QGroupBox("Attributes", dlg);
    auto* lay = new QVBoxLayout(group);
    // Both conditions hold just for Screen Background, so that one button starts checked.
    for (const ColorChoice& c : kChoices)
        lay->addWidget(MakeRadio(group, c.id, c.label,
                                 c.slot == PALETTE_BACKGROUND && c.text == PALETTE_NORMAL));
    grid->addWidget(group, 0, 0, 3, 1);
    auto* sample = new QListWidget(dlg);
    sample->setObjectName("973");
    sample->setProperty("hostList", true); // drawn in the chosen colours, not grey
    for (int i = 0; i < 5; ++i)
        sample->addItem(sampleLine());
    grid->addWidget(sample, 0, 1, 1, 2);
    grid->addWidget(MakeCheck(dlg, "975", "Bold Override", ctx->emulator->boldOverride != 0), 1, 1);
    QPushButton* change = MakeButton(dlg, "974", "Change Color");
    QPushButton* ansi = MakeButton(dlg, "976", "ANSI Colors");
    QPushButton* ok = MakeButton(dlg, "1", "OK");
    QPushButton* cancel = MakeButton(dlg, "2", "Cancel");
    grid->addWidget(change, 1, 2);
    auto* row = new QHBoxLayout;
    for (QPushButton* b : {ansi, ok, cancel})
        row->addWidget(b);
    grid->addLayout(row, 2, 1, 1, 2);
    grid->addWidget(
        MakeCheck(dlg, "5807", "Reverse swaps colours", ctx->emulator->reverseSwapsColors != 0), 3,
        1);
    grid->addWidget(presetButton(dlg, ctx), 3, 2);
    // toggled comes from the button left as well as the one taken; showSample looks up the state
    // afresh, so the extra call is harmless.
    for (const ColorChoice& c : kChoices)
        QObject::connect(Control<QRadioButton>(dlg, c.id), &QRadioButton::toggled, dlg,
                         [dlg, ctx] { showSample(dlg, ctx); });
    QObject::connect(change, &QPushButton::clicked, dlg,
                     [window, dlg, ctx] { changeColor(window, dlg, ctx); });
    QObject::connect(Control<QCheckBox>(dlg, "975"), &QCheckBox::clicked, dlg, [ctx](bool on) {
        ctx->emulator->boldOverride = on ? 1 : 0;
        SaveHost(ctx);
    });
    QObject::connect(Control<QCheckBox>(dlg, "5807"), &QCheckBox::clicked, dlg, [ctx](bool on) {
        ctx->emulator->reverseSwapsColors = on ? 1 : 0;
        repaintAndSave(ctx);
    });
    // The dialog is closed first and the command posted, not sent, so the ANSI dialog opens from
    // the message loop and not inside this handler.
    QObject::connect(ansi, &QPushButton::clicked, dlg, [dlg, window] {
        dlg->done(0);
        if (window) PostMessage(window, WM_COMMAND, CMD_ANSI_COLORS, 0);
    });
    // Both buttons just close: changes were applied and saved as they were made, so Cancel undoes
    // nothing and differs only in the result.
    QObject::connect(ok, &QPushButton::clicked, dlg, [dlg] { dlg->done(1); });
    QObject::connect(cancel, &QPushButton::clicked, dlg, [dlg] { dlg->done(0); });
    // Comes last, as it needs the radio buttons and the sample list in place.
    showSample(dlg, ctx);
    return dlg;
}

int ScreenColorsDialog(HWND window, TerminalContext* ctx) {
    return RunAndDeleteDialog(window, CreateScreenColorsDialog(window, ctx));
}

namespace {

void paintBox(QPushButton* box, COLORREF color, int n, bool active) {
    // The label goes by the number, not by the colour shown: 0, 1, 8 and 9 are the dark entries
    // black, blue, grey and bright blue in the built-in set.
    bool whiteText = n == 0 || n == 1 || n == 8 || n == 9;
    box->setText(active ? "Active" : "");
    box->setStyleSheet(QString("background-color: %1; color: %2;")
                           .arg(qcolor(color).name(), whiteText ? "white" : "black"));
}

void paintBoxes(QDialog* dlg, const TerminalContext* ctx, int active) {
    // All sixteen are redrawn so that the box active before loses its label.
    for (int n = 0; n < kAnsiColorCount; ++n) {
        auto* box = Control<QPushButton>(dlg, std::to_string(1000 + n).c_str());
        paintBox(box, ctx->palette[AnsiColorSlot(n)], n, n == active);
    }
    // Kept on the dialog for Set Color, which reads it back to know the box it edits.
    dlg->setProperty("activeBox", active);
}

} // namespace

QDialog* CreateAnsiColorsDialog(HWND window, TerminalContext* ctx) {
    auto* dlg = new QDialog;
    dlg->setObjectName("ANSICOLOR");
    dlg->setWindowTitle("ANSI Colors");
    auto* grid = new QGridLayout(dlg);
    for (int n = 0; n < kAnsiColorCount; ++n) {
        QPushButton* box = MakeButton(dlg, QByteArray::number(1000 + n).constData(), "");
        box->setMinimumSize(64, 32);
        // Two rows of eight, normal above bright: 9 lands in row 1, column 1.
        grid->addWidget(box, n / 8, n % 8);
        QObject::connect(box, &QPushButton::clicked, dlg,
                         [dlg, ctx, n] { paintBoxes(dlg, ctx, n); });
    }
    QPushButton* set = MakeButton(dlg, "1016", "Set Color");
    QPushButton* ok = MakeButton(dlg, "1", "OK");
    QPushButton* cancel = MakeButton(dlg, "2", "Cancel");
    grid->addWidget(set, 2, 0, 1, 2);
    grid->addWidget(ok, 2, 5);
    grid->addWidget(cancel, 2, 6, 1, 2);
    QObject::connect(set, &QPushButton::clicked, dlg, [window, dlg, ctx] {
        // Set from the start, because paintBoxes runs with 0 before the dialog is returned.
        int active = dlg->property("activeBox").toInt();
        COLORREF custom[16];
        customColors(ctx, custom);
        COLORREF color = ctx->palette[AnsiColorSlot(active)];
        if (!ChooseColorFor(window, &color, custom)) return;
        ctx->palette[AnsiColorSlot(active)] = color;
        paintBoxes(dlg, ctx, active);
        repaintAndSave(ctx);
    });
    QObject::connect(ok, &QPushButton::clicked, dlg, [dlg] { dlg->done(1); });
    QObject::connect(cancel, &QPushButton::clicked, dlg, [dlg] { dlg->done(0); });
    paintBoxes(dlg, ctx, 0);
    return dlg;
}

int AnsiColorsDialog(HWND window, TerminalContext* ctx) {
    return RunAndDeleteDialog(window, CreateAnsiColorsDialog(window, ctx));
}
