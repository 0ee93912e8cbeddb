// The keyboard dialog: a 101-key PC keyboard whose buttons carry the virtual
// keys as control numbers. Clicking a key shows the text it sends with the
// sticky modifiers (the capture window takes the text instead of the host);
// Change stores a new text for that key and modifier combination.
#include "app/keyboard/keyaccess.h"
#include "app/keyboard/keydialogs.h"
#include "app/keyboard/keystate.h"
#include "app/keyboard/keystring.h"
#include "app/keyboard/keytable.h"
#include "app/keyboard/translate.h"
#include "app/settings/host_profile.h"
#include "app/ui/dialog_run.h"
#include "platform/keys.h"
#include "platform/msgbox.h"
#include "platform/window.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cstdio>
#include <cstring>

namespace {

// A normal key is 4 units wide, 36 pixels, of which addKeyButtons leaves 2 free as the space to
// the next one.
constexpr int kUnit = 9; // pixels per quarter key
constexpr char kCaptureClass[] = "KelvaneKeyCapture";

// The number doubles as the button's object name, so it has to be unique on the board. That is why
// the second Shift, Alt, Ctrl and Enter carry 161, 181, 171 and 213 beside 16, 18, 17 and 13.
struct KeyCap {
    int vk; // 0: a gap
    const char* label;
    int width; // quarter keys
    int height = 4;
};

// Greyed keys: they type characters and have no row in the key table.
bool typesCharacter(int vk) {
    // Keypad digits (96 to 105) are not in these ranges, so their buttons stay enabled.
    return vk == 32 || (vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z') ||
           (vk >= 186 && vk <= 192) || (vk >= 219 && vk <= 222);
}

const KeyCap row0[] = {{27, "Esc", 4}, {0, "", 4},      {112, "F1", 4},   {113, "F2", 4},
                       {114, "F3", 4}, {115, "F4", 4},  {0, "", 2},       {116, "F5", 4},
                       {117, "F6", 4}, {118, "F7", 4},  {119, "F8", 4},   {0, "", 2},
                       {120, "F9", 4}, {121, "F10", 4}, {122, "F11", 4},  {123, "F12", 4},
                       {0, "", 2},     {44, "Prt", 4},  {145, "Scrl", 4}, {19, "Pause", 4}};
// The widths must add up for the blocks to line up: 60 for the main block, a gap of 2, 12 for the
// navigation keys, a gap of 2 and 16 for the keypad, 92 in total.
const KeyCap row1[] = {
    {192, "`", 4}, {'1', "1", 4},   {'2', "2", 4}, {'3', "3", 4},  {'4', "4", 4},   {'5', "5", 4},
    {'6', "6", 4}, {'7', "7", 4},   {'8', "8", 4}, {'9', "9", 4},  {'0', "0", 4},   {189, "-", 4},
    {187, "=", 4}, {8, "BS", 8},    {0, "", 2},    {45, "Ins", 4}, {36, "Home", 4}, {33, "PgUp", 4},
    {0, "", 2},    {144, "Num", 4}, {111, "/", 4}, {106, "*", 4},  {109, "-", 4}};
const KeyCap row2[] = {
    {9, "Tab", 6}, {'Q', "Q", 4},  {'W', "W", 4}, {'E', "E", 4},  {'R', "R", 4},   {'T', "T", 4},
    {'Y', "Y", 4}, {'U', "U", 4},  {'I', "I", 4}, {'O', "O", 4},  {'P', "P", 4},   {219, "[", 4},
    {221, "]", 4}, {220, "\\", 6}, {0, "", 2},    {46, "Del", 4}, {35, "End", 4},  {34, "PgDn", 4},
    {0, "", 2},    {103, "7", 4},  {104, "8", 4}, {105, "9", 4},  {107, "+", 4, 8}};
// Ends at 88 instead of 92, because the "+" of the row above is 8 units high and fills the last
// column here. The gap of 16 spans the navigation block and the space on both sides of it.
const KeyCap row3[] = {
    {20, "Caps", 7},  {'A', "A", 4}, {'S', "S", 4}, {'D', "D", 4}, {'F', "F", 4}, {'G', "G", 4},
    {'H', "H", 4},    {'J', "J", 4}, {'K', "K", 4}, {'L', "L", 4}, {186, ";", 4}, {222, "'", 4},
    {13, "Enter", 9}, {0, "", 16},   {100, "4", 4}, {101, "5", 4}, {102, "6", 4}};
// The gaps of 6 centre Up over Down: it starts at 66, the same as Down in the next row (62 plus 4
// for Left).
const KeyCap row4[] = {{161, "Shift", 9}, {'Z', "Z", 4}, {'X', "X", 4},     {'C', "C", 4},
                       {'V', "V", 4},     {'B', "B", 4}, {'N', "N", 4},     {'M', "M", 4},
                       {188, ",", 4},     {190, ".", 4}, {191, "/", 4},     {16, "Shift", 11},
                       {0, "", 6},        {38, "Up", 4}, {0, "", 6},        {97, "1", 4},
                       {98, "2", 4},      {99, "3", 4},  {213, "Ent", 4, 8}};
const KeyCap row5[] = {{17, "Ctrl", 6},  {181, "Alt", 6}, {32, "", 36},    {18, "Alt", 6},
                       {171, "Ctrl", 6}, {0, "", 2},      {37, "Left", 4}, {40, "Down", 4},
                       {39, "Right", 4}, {0, "", 2},      {96, "0", 8},    {110, ".", 4}};

struct KeyRow {
    const KeyCap* keys;
    int count;
    int y; // quarter keys
};
// The first row is followed by 2 free units (0 plus 4, then 6); the others touch, each starting 4
// below the last.
const KeyRow keyRows[] = {{row0, int(std::size(row0)), 0},  {row1, int(std::size(row1)), 6},
                          {row2, int(std::size(row2)), 10}, {row3, int(std::size(row3)), 14},
                          {row4, int(std::size(row4)), 18}, {row5, int(std::size(row5)), 22}};

// The dialog's own state for its lifetime.
struct KeyboardDialogState {
    TerminalContext* ctx;
    QDialog* dialog;
    // Its window data points back to this record, which is how captureProc finds the dialog.
    HWND capture;
    // The number of the last button clicked, before clickKey folds 161 and 181 into 16 and 18; 0
    // until a first click. changeKey looks up its row by it.
    int lastKey;
};

QLineEdit* definitionField(QDialog* d) {
    return Control<QLineEdit>(d, "575");
}

// lParam is a pointer to zero-terminated Latin-1 text, which is copied into the field during the
// call. The return value 1 marks the message as handled.
LRESULT captureProc(HWND hwnd, UINT msg, WPARAM, LPARAM lParam) {
    if (msg != WM_KEY_CAPTURE_TEXT) return 0;
    auto* st = static_cast<KeyboardDialogState*>(GetWindowData(hwnd));
    if (st && st->dialog)
        definitionField(st->dialog)
            ->setText(QString::fromLatin1(reinterpret_cast<const char*>(lParam)));
    return 1;
}

// Copies the keyboard state into the boxes, never the other way round. setChecked does not emit
// clicked, so this cannot set off the message box in addMarks.
void showMarks(KeyboardDialogState* st) {
    KeyboardState* ks = KeyboardStateOf(st->ctx);
    auto set = [st](const char* name, int on) {
        if (auto* box = st->dialog->findChild<QCheckBox*>(name)) box->setChecked(on != 0);
    };
    set("578", ks->dialogModifiers[DLGMOD_CTRL]);
    set("579", ks->numLockOn);
    set("581", ks->dialogModifiers[DLGMOD_SHIFT]);
    set("582", ks->dialogModifiers[DLGMOD_ALT]);
}

bool isExtendedInDialog(int vk) {
    return vk == 213 || vk == 17 || vk == 18 || (vk >= 33 && vk <= 40) || vk == 45 || vk == 46 ||
           vk == 111 || vk == 144;
}

// The navigation key a keypad key stands for with NumLock off.
int navigationOfKeypad(int vk) {
    // Indexed by the keypad digit: 103 (7) becomes 36, Home, and 96 (0) becomes 45, Ins. The
    // keypad point, 110, becomes 46, Del; other keys pass unchanged.
    static const int nav[10] = {45, 35, 40, 34, 37, 12, 39, 36, 38, 33};
    if (vk >= 96 && vk <= 105) return nav[vk - 96];
    return vk == 110 ? 46 : vk;
}

// Modifier keys flip a sticky flag and return. Other keys go through the normal sending path, and
// what they produce comes back through captureProc into the field.
void clickKey(KeyboardDialogState* st, int vk) {
    TerminalContext* ctx = st->ctx;
    KeyboardState* ks = KeyboardStateOf(ctx);
    // Emptied first, so that a key which sends nothing does not leave the previous key's text on
    // show.
    definitionField(st->dialog)->clear();
    st->lastKey = vk;
    if (vk == 161) vk = 16;
    if (vk == 181) vk = 18;
    int* mods = ks->dialogModifiers;
    switch (vk) {
    case 16:
        mods[DLGMOD_SHIFT] = !mods[DLGMOD_SHIFT];
        return showMarks(st);
    case 17:
        mods[DLGMOD_CTRL] = !mods[DLGMOD_CTRL];
        return showMarks(st);
    // Caps has no box in showMarks, so its flag shows just in what later clicks produce.
    case 20:
        mods[DLGMOD_CAPS] = !mods[DLGMOD_CAPS];
        return showMarks(st);
    case 18:
        mods[DLGMOD_ALT] = !mods[DLGMOD_ALT];
        return showMarks(st);
    }
    // Num switches the lock, here and in the platform's state, unless the key has a definition of
    // its own; then it is sent like the rest.
    if (vk == 144 && !ks->numLockKeyDefined) {
        ks->numLockOn = !ks->numLockOn;
        SetNumLockState(ctx, ks->numLockOn);
        return showMarks(st);
    }
    // Worked out before the keypad mapping, so that a keypad 7 turned into Home (36) is still sent
    // as not extended, unlike the separate Home key.
    int extended = isExtendedInDialog(vk);
    if (!ks->numLockOn) vk = navigationOfKeypad(vk);
    SendNavigationKey(KeySession(ctx)->hwndMain, ctx, vk, mods[DLGMOD_SHIFT], mods[DLGMOD_CTRL],
                      mods[DLGMOD_CAPS], mods[DLGMOD_ALT], extended);
}

// Change: the field's text becomes one variant of the last key's row.
void changeKey(KeyboardDialogState* st) {
    KeyboardState* ks = KeyboardStateOf(st->ctx);
    KeyTableEntry* row = FindKeyEntry(st->lastKey);
    // No row for the number, as before the first click (0), means there is nothing to change.
    if (!row) return;
    // "|" separates variants, so it cannot be part of one.
    QByteArray typed = definitionField(st->dialog)->text().left(60).toLatin1();
    // Cuts at the first bar: "abc|def" is stored as "abc".
    int bar = typed.indexOf('|');
    if (bar >= 0) typed.truncate(bar);
    char variants[6][kKeyVariantSize];
    // The row holds its variants in one text. They are split so that one can be replaced, then
    // joined again with the other five as they were.
    SplitKeyVariants(row->text, variants);
    const int* mods = ks->dialogModifiers;
    // Caps takes no part in the choice, so a text stored with Caps on is the same variant as with
    // it off.
    int v =
        ChooseKeyVariant(mods[DLGMOD_CTRL], mods[DLGMOD_SHIFT], ks->numLockOn, mods[DLGMOD_ALT]);
    std::snprintf(variants[v], kKeyVariantSize, "%s", typed.constData());
    char text[200];
    // Checked on the joined text, since the limit applies to the whole row and not to a single
    // variant. On failure the row has not been touched yet and keeps its old text.
    if (JoinKeyVariants(variants, text, sizeof text) > kKeyTextMax) {
        char message[300];
        std::snprintf(message, sizeof message,
                      "Key defination %s exceeds maximum length of 80 bytes", text);
        MessageBox(nullptr, message, "Kelvane", MB_OK | MB_ICONERROR);
        return;
    }
    std::memcpy(row->text, text, std::strlen(text) + 1); // at most 80 characters here
    row->definedVariants = 1;
}

// x runs in quarter keys and is scaled on placing: F1 follows Esc and a gap, so x is 8 and the
// button starts at pixel 72. A gap moves x without making a button.
void addKeyButtons(KeyboardDialogState* st, QWidget* board) {
    for (const KeyRow& r : keyRows) {
        int x = 0;
        for (int i = 0; i < r.count; ++i) {
            const KeyCap& k = r.keys[i];
            if (k.vk) {
                auto* b = new QPushButton(QString::fromLatin1(k.label), board);
                b->setObjectName(QString::number(k.vk));
                // Clicking a key must not take the focus away from the definition field.
                b->setFocusPolicy(Qt::NoFocus);
                b->setGeometry(x * kUnit, r.y * kUnit, k.width * kUnit - 2, k.height * kUnit - 2);
                b->setEnabled(!typesCharacter(k.vk));
                int vk = k.vk;
                QObject::connect(b, &QPushButton::clicked, board, [st, vk] { clickKey(st, vk); });
            }
            x += k.width;
        }
    }
    // 92 is the width of the widest rows, and 26 is the last row's top (22) plus its height (4),
    // which makes 828 by 234 pixels.
    board->setFixedSize(92 * kUnit, 26 * kUnit);
}

void addMarks(KeyboardDialogState* st, QWidget* parent, int y) {
    struct Mark {
        const char* id;
        const char* label;
    } marks[] = {{"578", "Ctrl"}, {"579", "Num"}, {"581", "Shift"}, {"582", "Alt"}};
    int x = 10;
    for (const Mark& m : marks) {
        auto* box = new QCheckBox(m.label, parent);
        box->setObjectName(m.id);
        box->setGeometry(x, y, 80, 24);
        x += 90;
        // Qt has already flipped the box when this runs, so showMarks is needed to set it back to
        // the real state.
        QObject::connect(box, &QCheckBox::clicked, parent, [st] {
            showMarks(st); // the marks follow the keys only
            MessageBox(nullptr, "Select with the corresponding keyboard key!", "Kelvane",
                       MB_OK | MB_ICONINFORMATION);
        });
    }
}

QPushButton* addButton(QWidget* parent, const char* id, const char* label, int x, int y) {
    auto* b = new QPushButton(label, parent);
    b->setObjectName(id);
    b->setGeometry(x, y, 90, 28);
    return b;
}

// Places everything at fixed pixels below the board: the marks at 254 (10 + 234 + 10), the field
// at 288 and the buttons at 350. The handlers keep the bare st pointer, so they must not run after
// CloseKeyboardDialog has deleted it.
void buildControls(KeyboardDialogState* st) {
    QDialog* dlg = st->dialog;
    auto* board = new QWidget(dlg);
    board->move(10, 10);
    addKeyButtons(st, board);
    int y = 10 + 26 * kUnit + 10;
    addMarks(st, dlg, y);
    auto* field = new QLineEdit(dlg);
    field->setObjectName("575");
    // The same 60 that changeKey cuts to. It also limits captured text, since setText obeys the
    // maximum length.
    field->setMaxLength(60);
    field->setGeometry(10, y + 34, 420, 26);
    auto* name = new QLabel(QString::fromLatin1(KeySession(st->ctx)->keySetName), dlg);
    name->setObjectName("576");
    name->setGeometry(440, y + 34, 200, 26);
    auto* hint = new QLabel("Shift, Alt, left Ctrl, Caps and grayed keys cannot be changed!  Alt "
                            "can only be used with F1-F12 and Pause.",
                            dlg);
    hint->setGeometry(10, y + 66, 92 * kUnit, 24);
    int by = y + 96;
    QObject::connect(addButton(dlg, "583", "Chan&ge", 10, by), &QPushButton::clicked, dlg,
                     [st] { changeKey(st); });
    QObject::connect(addButton(dlg, "585", "&Load", 110, by), &QPushButton::clicked, dlg, [st] {
        ChooseKeySet(KeySession(st->ctx)->hwndMain, st->ctx, 1);
        // Loading may have changed the name of the key set, so the label is read again.
        Control<QLabel>(st->dialog, "576")
            ->setText(QString::fromLatin1(KeySession(st->ctx)->keySetName));
    });
    QObject::connect(addButton(dlg, "586", "&Save", 210, by), &QPushButton::clicked, dlg,
                     [st] { SaveKeySetAs(KeySession(st->ctx)->hwndMain, st->ctx); });
    QObject::connect(addButton(dlg, "1", "OK", 92 * kUnit - 190, by), &QPushButton::clicked, dlg,
                     &QDialog::accept);
    QObject::connect(addButton(dlg, "2", "Cancel", 92 * kUnit - 90, by), &QPushButton::clicked, dlg,
                     &QDialog::reject);
    dlg->setFixedSize(92 * kUnit + 20, by + 40);
}

} // namespace

// Each opening starts with the sticky modifiers off and NumLock taken from the platform's state.
// Pair it with CloseKeyboardDialog, which frees what is made here besides the dialog itself.
QDialog* CreateKeyboardDialog(TerminalContext* ctx) {
    KeyboardState* ks = KeyboardStateOf(ctx);
    for (int& m : ks->dialogModifiers)
        m = 0;
    auto* dlg = new QDialog;
    dlg->setObjectName("KEYBOARD");
    dlg->setWindowTitle("IBM 101 Enhanced PC Keyboard");
    auto* st = new KeyboardDialogState{ctx, dlg, nullptr, 0};
    RegisterWindowClass(kCaptureClass, captureProc);
    st->capture = CreateWindowOf(kCaptureClass, "", nullptr, st);
    // The window needs its data before it is entered as the capture window below, because
    // captureProc drops text that arrives without it.
    SetWindowData(st->capture, st);
    // The property lets CloseKeyboardDialog find the record from the dialog alone. It holds a
    // plain pointer and does not free it.
    dlg->setProperty("keyboardDialogState", QVariant::fromValue<void*>(st));
    buildControls(st);
    ks->keyCaptureWindow = st->capture;
    ks->numLockOn = GetKeyState(VK_NUMLOCK) & 1;
    showMarks(st);
    return dlg;
}

void CloseKeyboardDialog(TerminalContext* ctx, QDialog* dialog, int result) {
    auto* st =
        static_cast<KeyboardDialogState*>(dialog->property("keyboardDialogState").value<void*>());
    // Capture ends before the window is destroyed, so no key text is directed to a dead handle.
    KeyboardStateOf(ctx)->keyCaptureWindow = nullptr;
    if (st) {
        DestroyWindow(st->capture);
        // Emptied so that a second call finds no record and does not free it twice.
        dialog->setProperty("keyboardDialogState", QVariant());
        delete st;
    }
    if (result == 1) SaveHost(ctx); // records keySetName as the host's KEYNAME
}

int KeyboardDialog(HWND, TerminalContext* ctx) {
    QDialog* dlg = CreateKeyboardDialog(ctx);
    int result = dlg->exec() == QDialog::Accepted ? 1 : 0;
    // Has to come before the delete, because it reads the state record from a property of the
    // dialog.
    CloseKeyboardDialog(ctx, dlg, result);
    delete dlg;
    return result;
}
