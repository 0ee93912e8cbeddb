// The video and keyboard mapping dialogs and the choice of the mapfile.
#include "app/keyboard/keyaccess.h"
#include "app/keyboard/keydialogs.h"
#include "app/keyboard/keyprofile.h"
#include "app/keyboard/mapping.h"
#include "app/session/choosers.h"
#include "app/session/session_control.h"
#include "app/ui/dialog_run.h"
#include "platform/codepage.h"
#include "platform/profile.h"
#include "platform/window.h"

#include <QDialog>
#include <QFont>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <cstdio>

namespace {

// Shows a mapped byte as its Windows-1252 character, whatever code page the system uses.
QString charOf(int b) {
    return QString(QChar(ByteToUnicode(std::uint8_t(b), CodePage::Cp1252)));
}

// Starts from the dialog's font to keep its size. The fixed pitch keeps the number columns of the
// lists aligned, and the style hint lets Qt pick another monospaced font when the named family is
// not installed.
QFont listFont(QDialog* dlg) {
    QFont f = dlg->font();
    f.setFamily("zel_ansi");
    f.setWeight(QFont::Medium);
    f.setFixedPitch(true);
    f.setStyleHint(QFont::Monospace);
    return f;
}

// The id becomes the object name, under which the fill functions look the list up again, so the
// ids here and there must agree.
QListWidget* addList(QDialog* dlg, const char* id) {
    auto* list = new QListWidget(dlg);
    list->setObjectName(id);
    list->setFont(listFont(dlg));
    return list;
}

QPushButton* addButton(QDialog* dlg, const char* id, const char* label) {
    auto* b = new QPushButton(label, dlg);
    b->setObjectName(id);
    return b;
}

QString countText(int n) {
    return QString::asprintf("There are %d items currently mapped.", n);
}

// The null rectangle repaints the whole window, because a changed mapping can affect characters
// anywhere on the screen.
void repaintIfConnected(TerminalContext* ctx) {
    if (ctx->connected && ctx->window) InvalidateRect(ctx->window, nullptr);
}

// Video map: "From" entries carry the mapping, the count sits above.
void fillVideoFrom(TerminalContext* ctx, QDialog* dlg) {
    EmulatorState* emu = KeyEmulator(ctx);
    auto* from = Control<QListWidget>(dlg, "730");
    // The row has to be read before clear(), which drops the selection. On the first fill nothing
    // is selected and the row becomes 96, the entry of byte 128, as the list starts at byte 32.
    int row = from->currentRow() < 0 ? 128 - 32 : from->currentRow();
    from->clear();
    int mapped = 0;
    // The count covers all 256 bytes, so mappings of bytes 0 to 31 are included although the list
    // has no entries for them.
    for (int b = 0; b < 256; ++b)
        mapped += emu->videoMap[b] != b;
    for (int b = 32; b < 256; ++b) {
        QString mark;
        if (emu->videoMap[b] != b)
            mark = QString::asprintf("(%d,%.2x)", emu->videoMap[b], emu->videoMap[b]);
        // numberIn reads the byte back from the first three characters, so this layout and that
        // call belong together. Byte 65 mapped to 66 shows as "065,0x41,A (66,42)".
        from->addItem(QString::asprintf("%.3d,0x%.2x,", b, b) + charOf(b) + " " + mark);
    }
    from->setCurrentRow(row);
    Control<QLabel>(dlg, "732")->setText(countText(mapped));
}

// The result is the offset of the group in keyMap, to which the scan code is added. The dialog has
// no button for the Alt group, so KEYMAP_ALT is never returned.
int groupOf(QDialog* dlg) {
    if (Control<QRadioButton>(dlg, "747")->isChecked()) return KEYMAP_SHIFT;
    if (Control<QRadioButton>(dlg, "748")->isChecked()) return KEYMAP_CTRL;
    return KEYMAP_NORMAL;
}

// Leaves 2 to 13, 16 to 27, 30 to 41, 43 to 53 and 57. Apart from 0 and 1 these are the codes
// mappableScan in mapping.cpp accepts, so a change to one set concerns the other: a key listed
// here but refused there could be set without effect.
bool listedScan(int scan) {
    static const int skipped[] = {14, 15, 28, 29, 42, 54, 55, 56};
    for (int s : skipped)
        if (scan == s) return false;
    return scan >= 2 && scan <= 57;
}

void fillKeyFrom(TerminalContext* ctx, QDialog* dlg) {
    EmulatorState* emu = KeyEmulator(ctx);
    auto* from = Control<QListWidget>(dlg, "740");
    int group = groupOf(dlg);
    // The first seven characters, such as "Scan=16", identify the key. The rest of the line
    // changes with the mapping, so the whole text could not be used to find the entry again.
    QString keep = from->currentItem() ? from->currentItem()->text().left(7) : QString();
    from->clear();
    int mapped = 0;
    // Counts differences from the reference table in all four groups, not just in the one shown,
    // so the number does not change when another group is chosen.
    for (int i = 0; i < 256; ++i)
        mapped += emu->keyMap[i] != emu->keyMapReference[i];
    for (int scan = 0; scan < 64; ++scan) {
        if (!listedScan(scan)) continue;
        int ref = emu->keyMapReference[group + scan], m = emu->keyMap[group + scan];
        // A reference of 255 marks a key without a Ctrl character. Skipping it makes row numbers
        // differ from scan codes, which is why entries are found by their text.
        if (group == KEYMAP_CTRL && ref == 255) continue;
        QString mark;
        if (m != ref) mark = QString::asprintf("(%.2x,", m) + charOf(m) + ")";
        QString text = group == KEYMAP_CTRL
                           ? QString::asprintf("Scan=%.2d,0x%.2x,0x%.2x ", scan, scan, ref)
                           : QString::asprintf("Scan=%.2d,0x%.2x,0x%.2x = ", scan, scan, ref) +
                                 charOf(ref) + " ";
        from->addItem(text + mark);
    }
    int select = 0;
    // With no earlier selection the list starts at scan 16 for Ctrl and at scan 2 otherwise. If no
    // entry matches, row 0 stays selected.
    QString want =
        keep.isEmpty() ? QString::asprintf("Scan=%.2d", group == KEYMAP_CTRL ? 16 : 2) : keep;
    for (int i = 0; i < from->count(); ++i)
        if (from->item(i)->text().startsWith(want)) select = i;
    from->setCurrentRow(select);
    Control<QLabel>(dlg, "742")->setText(countText(mapped));
}

// The number at a list entry's start, after skip characters.
int numberIn(QListWidget* list, int skip, int digits) {
    // Returns -1 without a selection or when the characters are no number. "Scan=16,..." with skip
    // 5 and 2 digits gives 16; "065,..." with skip 0 and 3 digits gives 65, as toInt reads decimal
    // despite the leading zero.
    if (!list->currentItem()) return -1;
    bool ok = false;
    int n = list->currentItem()->text().mid(skip, digits).toInt(&ok);
    return ok ? n : -1;
}

// The click handler holds its own copy of save, so the function passed in need not outlive this
// call. Cancel only closes the dialog: changes made with Set or Reset are already in the session's
// tables and stay there.
void addOkCancel(QDialog* dlg, QGridLayout* grid, int row, std::function<void()> save) {
    auto* ok = addButton(dlg, "1", "OK");
    auto* cancel = addButton(dlg, "2", "Cancel");
    grid->addWidget(ok, row, 1);
    grid->addWidget(cancel, row, 2);
    QObject::connect(ok, &QPushButton::clicked, dlg, [dlg, save] {
        save();
        dlg->accept();
    });
    QObject::connect(cancel, &QPushButton::clicked, dlg, &QDialog::reject);
}

} // namespace

// The caller owns the returned dialog; the widgets are its children and are deleted with it.
QDialog* CreateVideoMapDialog(TerminalContext* ctx) {
    auto* dlg = new QDialog;
    dlg->setObjectName("VIDEO");
    dlg->setWindowTitle("Video Character Mapping");
    auto* grid = new QGridLayout(dlg);
    auto* count = new QLabel(dlg);
    count->setObjectName("732");
    grid->addWidget(count, 0, 0, 1, 3);
    grid->addWidget(new QLabel("From", dlg), 1, 0);
    grid->addWidget(new QLabel("To", dlg), 1, 1);
    QListWidget* from = addList(dlg, "730");
    QListWidget* to = addList(dlg, "731");
    for (int b = 32; b < 256; ++b)
        to->addItem(QString::asprintf("%.3d,0x%.2x,", b, b) + charOf(b));
    to->setCurrentRow(128 - 32);
    grid->addWidget(from, 2, 0);
    grid->addWidget(to, 2, 1);
    auto* set = addButton(dlg, "733", "Set");
    auto* reset = addButton(dlg, "734", "Reset");
    auto* save = addButton(dlg, "736", "Save");
    grid->addWidget(set, 3, 0);
    grid->addWidget(reset, 3, 1);
    grid->addWidget(save, 3, 2);
    // Shared by Set and Reset. Reset maps the byte to itself and so needs no selection in the "To"
    // list. The table is changed at once, before any saving, and the repaint shows the effect
    // behind the dialog.
    auto change = [ctx, dlg, from, to](bool toTarget) {
        int f = numberIn(from, 0, 3), t = numberIn(to, 0, 3);
        if (f < 0 || f > 255 || (toTarget && (t < 0 || t > 255))) return;
        KeyEmulator(ctx)->videoMap[f] = (unsigned char)(toTarget ? t : f);
        fillVideoFrom(ctx, dlg);
        repaintIfConnected(ctx);
    };
    QObject::connect(set, &QPushButton::clicked, dlg, [change] { change(true); });
    QObject::connect(reset, &QPushButton::clicked, dlg, [change] { change(false); });
    QObject::connect(save, &QPushButton::clicked, dlg, [ctx] { SaveVideoMap(ctx); });
    addOkCancel(dlg, grid, 4, [ctx] { SaveVideoMap(ctx); });
    // Filled last, because the list and the count label must exist by then.
    fillVideoFrom(ctx, dlg);
    return dlg;
}

QDialog* CreateKeyMapDialog(TerminalContext* ctx) {
    auto* dlg = new QDialog;
    dlg->setObjectName("KEYMAP");
    dlg->setWindowTitle("Keyboard Character Mapping");
    auto* grid = new QGridLayout(dlg);
    auto* count = new QLabel(dlg);
    count->setObjectName("742");
    grid->addWidget(count, 0, 0, 1, 3);
    const char* radios[3][2] = {{"746", "Normal"}, {"747", "Shift"}, {"748", "Ctrl"}};
    for (int i = 0; i < 3; ++i) {
        auto* r = new QRadioButton(radios[i][1], dlg);
        r->setObjectName(radios[i][0]);
        // The initial check is set before the signal is connected, so the handler cannot run while
        // list "740" does not exist yet.
        r->setChecked(i == 0);
        grid->addWidget(r, 1, i);
        QObject::connect(r, &QRadioButton::toggled, dlg, [ctx, dlg](bool on) {
            // One click toggles two buttons; only the one switched on refills the list.
            if (!on) return;
            // Dropping the selection makes fillKeyFrom choose the default key of the new group
            // instead of looking for the old one.
            Control<QListWidget>(dlg, "740")->setCurrentRow(-1);
            Control<QListWidget>(dlg, "740")->clear();
            fillKeyFrom(ctx, dlg);
        });
    }
    QListWidget* from = addList(dlg, "740");
    QListWidget* to = addList(dlg, "741");
    for (int b = 32; b < 256; ++b)
        to->addItem(QString::asprintf("%.3d,0x%.2x = ", b, b) + charOf(b));
    to->setCurrentRow(33 - 32);
    grid->addWidget(from, 2, 0, 1, 2);
    grid->addWidget(to, 2, 2);
    auto* set = addButton(dlg, "743", "Set");
    auto* reset = addButton(dlg, "744", "Reset");
    auto* save = addButton(dlg, "750", "Save");
    grid->addWidget(set, 3, 0);
    grid->addWidget(reset, 3, 1);
    grid->addWidget(save, 3, 2);
    auto change = [ctx, dlg, from, to](bool toTarget) {
        // The "From" lines begin with "Scan=", hence the skip of 5; the "To" lines begin with the
        // number itself.
        int scan = numberIn(from, 5, 2), b = numberIn(to, 0, 3);
        if (scan < 0 || scan > 63 || (toTarget && (b < 0 || b > 255))) return;
        EmulatorState* emu = KeyEmulator(ctx);
        // The limit of 63 keeps the index inside the chosen group: Ctrl with scan 16 gives 128 +
        // 16 = 144. Reset copies the reference entry back, where the video dialog restores the
        // identity.
        int i = groupOf(dlg) + scan;
        emu->keyMap[i] = toTarget ? (unsigned char)b : emu->keyMapReference[i];
        fillKeyFrom(ctx, dlg);
    };
    QObject::connect(set, &QPushButton::clicked, dlg, [change] { change(true); });
    QObject::connect(reset, &QPushButton::clicked, dlg, [change] { change(false); });
    QObject::connect(save, &QPushButton::clicked, dlg, [ctx] { SaveKeyMap(ctx); });
    addOkCancel(dlg, grid, 4, [ctx] { SaveKeyMap(ctx); });
    fillKeyFrom(ctx, dlg);
    return dlg;
}

QDialog* CreateMapFileDialog(TerminalContext* ctx) {
    SessionRecord* s = KeySession(ctx);
    // The session's own field is the buffer, so merely opening the dialog replaces the path in
    // memory with the one stored for this host, or with an empty one.
    ProfileGetString(s->hostName, "MAPPING", "", s->mappingFile, 515, s->iniPath);
    auto* dlg = new QDialog;
    dlg->setObjectName("MAPPING");
    dlg->setWindowTitle("International Video/Keyboard Mapping Selection");
    auto* grid = new QGridLayout(dlg);
    auto* field = new QLineEdit(QString::fromLocal8Bit(s->mappingFile), dlg);
    field->setObjectName("526");
    field->selectAll();
    grid->addWidget(field, 0, 0, 1, 3);
    auto* edit = addButton(dlg, "532", "&Edit");
    auto* select = addButton(dlg, "533", "&Select");
    grid->addWidget(edit, 1, 0);
    grid->addWidget(select, 1, 1);
    // The editor gets the path as it stands in the field, which need not have been saved yet.
    // Without the hook the button does nothing.
    QObject::connect(edit, &QPushButton::clicked, dlg, [ctx, field] {
        QByteArray path = field->text().toLocal8Bit();
        if (GetSessionHooks().openFileEditor)
            GetSessionHooks().openFileEditor(ctx, path.constData());
    });
    QObject::connect(select, &QPushButton::clicked, dlg, [ctx, field] {
        char path[516];
        // The chooser starts from the text in the field, and the field changes only when a file
        // was chosen.
        std::snprintf(path, sizeof path, "%s", field->text().toLocal8Bit().constData());
        if (ChooseFile(ctx, 3010, 1, path, int(sizeof path)))
            field->setText(QString::fromLocal8Bit(path));
    });
    // The path must be in the session before the two loads, as they read the file named there.
    // Both tables are rebuilt, so mappings changed but not saved are lost.
    addOkCancel(dlg, grid, 2, [ctx, field] {
        SessionRecord* s = KeySession(ctx);
        std::snprintf(s->mappingFile, 256, "%s", field->text().toLocal8Bit().constData());
        KeyboardWriteProfile(s->hostName, "MAPPING", s->mappingFile, s->iniPath);
        LoadVideoMap(ctx);
        LoadKeyMap(ctx);
    });
    return dlg;
}

namespace {
// Runs the dialog modally and then deletes it, so a dialog passed in must not be used afterwards.
int runDialog(QDialog* dlg) {
    int result = dlg->exec() == QDialog::Accepted ? 1 : 0;
    delete dlg;
    return result;
}
} // namespace

int VideoMapDialog(HWND window, TerminalContext* ctx) {
    if (!CheckMapFileNamed(window, ctx)) return 0;
    return runDialog(CreateVideoMapDialog(ctx));
}

int KeyMapDialog(HWND window, TerminalContext* ctx) {
    if (!CheckMapFileNamed(window, ctx)) return 0;
    return runDialog(CreateKeyMapDialog(ctx));
}

// Needs no check for a mapfile, unlike the other two, since this is where its path is entered.
int MapFileDialog(TerminalContext* ctx) {
    return runDialog(CreateMapFileDialog(ctx));
}
