// Communications Setup: the serial line, the modem commands and the TAPI
// choice of the current host.
#include "app/settings/dialogs/settings_dialogs.h"
#include "app/ui/dialog_run.h"

#include "app/modem/modem.h"
#include "app/modem/tapi.h"
#include "app/session/commands.h"
#include "app/session/session.h"
#include "app/session/session_control.h"
#include "app/session/strings.h"
#include "app/settings/host_profile.h"
#include "app/settings/settings_file.h"
#include "libs/zel500/port_names.h"
#include "platform/msgbox.h"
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

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// One row of a fixed drop-down: the text shown and the number kept as the item's data. The two can
// differ in order and in value, so "Odd" is the third parity shown but is stored as 1.
struct ListEntry {
    const char* text;
    int value;
};
constexpr ListEntry kBauds[] = {
    {"110", 110},     {"300", 300},     {"600", 600},     {"1200", 1200},   {"2400", 2400},
    {"4800", 4800},   {"9600", 9600},   {"14.4k", 14400}, {"19.2k", 19200}, {"38.4k", 38400},
    {"56.0k", 56000}, {"128k", 128000}, {"256k", 256000}};
constexpr ListEntry kParities[] = {{"None", 0}, {"Even", 2}, {"Odd", 1}, {"Mark", 3}, {"Space", 4}};
constexpr ListEntry kStopBits[] = {{"1", 0}, {"1.5", 1}, {"2", 2}};

// Adds each entry with its value as item data and selects the one equal to current. If nothing
// matches, Qt's default stays selected, which is the first entry added; a baud of 57600, for
// example, shows as 110. The array length is deduced, so a table can grow without a count to
// update.
template <std::size_t N>
QComboBox* makeList(QWidget* parent, const char* id, const ListEntry (&entries)[N], int current) {
    auto* list = new QComboBox(parent);
    list->setObjectName(id);
    for (const ListEntry& e : entries) {
        list->addItem(e.text, e.value);
        if (e.value == current) list->setCurrentIndex(list->count() - 1);
    }
    return list;
}

// A small handle on the dialog that reaches controls by their number. It holds just the pointer,
// so the button handlers copy it and must not outlive the dialog.
struct Comm {
    QDialog* dlg;
    template <typename T> T* at(const char* id) const { return Control<T>(dlg, id); }
    bool on(const char* id) const { return at<QCheckBox>(id)->isChecked(); }
    QString text(const char* id) const { return at<QLineEdit>(id)->text(); }
};

// "Use TAPI" switches between the serial and the TAPI controls.
void useTapiChanged(const Comm& c, bool tapi, bool connected) {
    // These controls belong to the serial side and go off when TAPI is on. Data bits, parity and
    // stop bits (802 to 804) are in neither list, so they keep their state in both modes.
    for (const char* id :
         {"801", "805", "806", "807", "809", "814", "815", "810", "816", "820", "830"})
        c.at<QWidget>(id)->setEnabled(!tapi);
    // The port has a second condition: it stays locked while the session is connected, even with
    // TAPI off.
    c.at<QWidget>("800")->setEnabled(!tapi && !connected);
    c.at<QWidget>("808")->setEnabled(!tapi);
    c.at<QWidget>("811")->setEnabled(!tapi);
    for (const char* id : {"823", "824"})
        c.at<QWidget>(id)->setEnabled(tapi);
    c.at<QWidget>("826")->setEnabled(tapi);
}

// Copies the controls into the context and the session record. Both OK and Test call it, but
// SaveHost runs after OK alone, in CommunicationsDialog.
void store(const Comm& c, TerminalContext* ctx) {
    SessionRecord* s = ctx->session;
    // Ports count from 1 and list rows from 0: row 2, COM3, is stored as 3. buildSerial does the
    // reverse, so the rows must stay in COM order.
    ctx->port = std::uint8_t(c.at<QComboBox>("800")->currentIndex() + 1);
    ctx->baud = c.at<QComboBox>("801")->currentData().toInt();
    // Row 0 is 5 data bits, so row 3 gives 8. This list has no item data; its order carries the
    // value.
    ctx->byteSize = std::uint8_t(c.at<QComboBox>("802")->currentIndex() + 5);
    ctx->parity = std::uint8_t(c.at<QComboBox>("803")->currentData().toInt());
    ctx->stopBits = std::uint8_t(c.at<QComboBox>("804")->currentData().toInt());
    // The edits for both commands accept 254 characters, one less than the 255 passed here. Change
    // the two limits together.
    ToBytes(c.text("816"), s->modemSetup, 255);
    ToBytes(c.text("820"), s->modemHangup, 255);
    // strtol stops at the first character that is not a digit, and an empty field gives 0. The
    // clamp then keeps the result within an int: "-5" becomes 0, "12ab" becomes 12 and
    // "9999999999" becomes 999999999.
    long dial = std::strtol(c.text("810").left(10).toLatin1().constData(), nullptr, 10);
    ctx->dialTime = int(std::clamp(dial, 0L, 999999999L));
    // One bit per method: 1 for DTR/DSR, 2 for RTS/CTS, 4 for XON/XOFF. DTR/DSR with XON/XOFF
    // gives 5. buildModem tests the same bits.
    ctx->flowControl =
        std::uint8_t((c.on("805") ? 1 : 0) | (c.on("806") ? 2 : 0) | (c.on("807") ? 4 : 0));
    s->useTapi = c.on("822");
    // The list skips lines that carry no data calls: each entry keeps its
    // device id, which is what TAPIDEVICE holds.
    if (c.at<QComboBox>("823")->currentIndex() >= 0)
        s->tapiDevice = c.at<QComboBox>("823")->currentData().toInt();
    ctx->toneDial = c.on("809");
    ToBytes(c.text("814").left(1), s->dialPrefix, 2);
    // The prefix is written to the settings file here, so it is kept after Test too, where
    // SaveHost is not called.
    SettingsWrite(kTermSection, "PREFIX", s->dialPrefix, s->iniPath);
    ctx->directLine = c.on("815");
}

// The serial devices on this machine, for pointing a COM number at one.
QLabel* serialDevices(QDialog* dlg) {
    constexpr int kMostShown = 8;
    std::vector<std::string> devices = ListSerialDevices();
    QStringList names;
    // At most eight names are shown, and the dots appear only when more exist: eight devices give
    // eight names, ten give eight names and "...".
    for (size_t i = 0; i < devices.size() && i < size_t(kMostShown); ++i)
        names << FromBytes(devices[i].c_str());
    if (devices.size() > size_t(kMostShown)) names << "...";
    auto* label = new QLabel(
        "Serial devices: " + (names.isEmpty() ? QString("none") : names.join(", ")), dlg);
    label->setObjectName("serialDevices");
    label->setWordWrap(true);
    return label;
}

void buildSerial(QDialog* dlg, QGridLayout* grid, TerminalContext* ctx) {
    auto* ports = new QComboBox(dlg);
    ports->setObjectName("800");
    // Each COM number with the device the [Ports] section gives it.
    SetPortSettingsFile(ctx->session->iniPath);
    // A number with no device path is listed as plain "COM2". All four are added either way,
    // because store() derives the port from the row.
    for (int i = 1; i <= 4; ++i) {
        std::string device = PortDevicePath(i);
        ports->addItem(device.empty()
                           ? QString("COM%1").arg(i)
                           : QString("COM%1 (%2)").arg(i).arg(FromBytes(device.c_str())));
    }
    // The stored port is brought into the four rows: 0 selects COM1 and 9 selects COM4.
    ports->setCurrentIndex(std::clamp(int(ctx->port) - 1, 0, 3));
    const char* labels[] = {"Port:", "Baud Rate:", "Data Bits:", "Parity:", "Stop Bits:"};
    // The third slot is a placeholder for the data bits list, which is built below. It must be
    // filled before the loop that adds the lists to the grid.
    QWidget* lists[5] = {ports, makeList(dlg, "801", kBauds, ctx->baud), nullptr,
                         makeList(dlg, "803", kParities, ctx->parity),
                         makeList(dlg, "804", kStopBits, ctx->stopBits)};
    auto* bits = new QComboBox(dlg);
    bits->setObjectName("802");
    for (int b = 5; b <= 8; ++b)
        bits->addItem(QString::number(b));
    // A byte size of 8 gives row 3; an unset 0 would give -5 and is clamped to row 0, 5 bits.
    bits->setCurrentIndex(std::clamp(int(ctx->byteSize) - 5, 0, 3));
    lists[2] = bits;
    for (int i = 0; i < 5; ++i) {
        grid->addWidget(MakeLabel(dlg, nullptr, labels[i]), i, 0);
        grid->addWidget(lists[i], i, 1);
    }
    // The grid is shared out by row: 0 to 4 for the serial lists, 5 to 9 for the modem and TAPI
    // parts, 10 for the buttons and 11 for this label.
    grid->addWidget(serialDevices(dlg), 11, 0, 1, 3);
}

// Adds the modem and TAPI controls to the same grid as buildSerial. The numbers given here are the
// ones store() and useTapiChanged look up, so a control renamed in one place must be renamed in
// all.
void buildModem(QDialog* dlg, QGridLayout* grid, TerminalContext* ctx) {
    SessionRecord* s = ctx->session;
    grid->addWidget(MakeCheck(dlg, "805", "DTR/DSR", ctx->flowControl & 1), 0, 2);
    grid->addWidget(MakeCheck(dlg, "806", "RTS/CTS", ctx->flowControl & 2), 1, 2);
    grid->addWidget(MakeCheck(dlg, "807", "XON/XOFF", ctx->flowControl & 4), 2, 2);
    grid->addWidget(MakeCheck(dlg, "809", "Tone Dialing", ctx->toneDial != 0), 3, 2);
    grid->addWidget(MakeCheck(dlg, "815", "Direct Line", ctx->directLine != 0), 4, 2);
    grid->addWidget(MakeLabel(dlg, nullptr, "Dial Prefix:"), 5, 0);
    grid->addWidget(MakeEdit(dlg, "814", FromBytes(s->dialPrefix), 1), 5, 1);
    grid->addWidget(MakeLabel(dlg, nullptr, "Connect Time:"), 6, 0);
    grid->addWidget(MakeEdit(dlg, "810", QString::number(ctx->dialTime), 10), 6, 1);
    // The two command edits are children of this box, which has its own number so that
    // useTapiChanged can grey the frame along with them.
    auto* direct = new QGroupBox("Connect Direct to modem", dlg);
    direct->setObjectName("830");
    auto* dg = new QGridLayout(direct);
    dg->addWidget(MakeLabel(direct, nullptr, "Initialize:"), 0, 0);
    dg->addWidget(MakeEdit(direct, "816", FromBytes(s->modemSetup), 254), 0, 1);
    dg->addWidget(MakeLabel(direct, nullptr, "Hang Up:"), 1, 0);
    dg->addWidget(MakeEdit(direct, "820", FromBytes(s->modemHangup), 254), 1, 1);
    grid->addWidget(direct, 7, 0, 1, 3);
    auto* tapi = new QGroupBox("Connect Using:", dlg);
    tapi->setObjectName("826");
    auto* tg = new QGridLayout(tapi);
    tg->addWidget(MakeLabel(tapi, nullptr, "TAPI &Line:"), 1, 0);
    auto* lines = new QComboBox(tapi);
    lines->setObjectName("823");
    // The device id travels as item data because the row number need not equal it. With no lines
    // found the list is empty, its index is -1, and store() leaves the saved device alone.
    for (const TapiLine& l : TapiListLines(ctx)) {
        lines->addItem(FromBytes(l.name.c_str()), l.device);
        if (l.device == s->tapiDevice) lines->setCurrentIndex(lines->count() - 1);
    }
    tg->addWidget(lines, 1, 1);
    tg->addWidget(MakeButton(tapi, "824", "View Line Con&figuration"), 2, 0, 1, 2);
    grid->addWidget(MakeCheck(dlg, "822", "Use TAPI", s->useTapi != 0), 8, 0);
    grid->addWidget(tapi, 9, 0, 1, 3);
}

} // namespace

// Builds the dialog without running it; the caller owns it, and ctx must outlive it. OK ends with
// 1, and the other closing buttons end with 0.
QDialog* CreateCommunicationsDialog(HWND window, TerminalContext* ctx) {
    auto* dlg = new QDialog;
    dlg->setObjectName("TTY");
    dlg->setWindowTitle("Communications Setup");
    auto* grid = new QGridLayout(dlg);
    buildSerial(dlg, grid, ctx);
    buildModem(dlg, grid, ctx);
    auto* row = new QHBoxLayout;
    const char* buttons[][2] = {{"1", "OK"}, {"2", "Cancel"}, {"808", "&Test"}, {"811", "&Modems"}};
    for (auto& b : buttons)
        row->addWidget(MakeButton(dlg, b[0], b[1]));
    grid->addLayout(row, 10, 0, 1, 3);
    Comm c{dlg};
    bool connected = ctx->connected != 0;
    // toggled is not emitted for the state a box was created with, so the first call is made by
    // hand. It needs every control in place, including Test and Modems from the button row.
    useTapiChanged(c, c.on("822"), connected);
    QObject::connect(c.at<QCheckBox>("822"), &QCheckBox::toggled, dlg,
                     [c, connected](bool on) { useTapiChanged(c, on, connected); });
    // The values must be stored before done(1), since the caller saves the host from ctx once the
    // dialog has ended.
    QObject::connect(c.at<QPushButton>("1"), &QPushButton::clicked, dlg, [c, ctx] {
        store(c, ctx);
        c.dlg->done(1);
    });
    QObject::connect(c.at<QPushButton>("2"), &QPushButton::clicked, dlg, [dlg] { dlg->done(0); });
    // The test works on the values now in the controls, so they are stored first. The result is
    // still 0, which makes CommunicationsDialog return without saving the host.
    QObject::connect(c.at<QPushButton>("808"), &QPushButton::clicked, dlg, [c, ctx, window] {
        store(c, ctx);
        if (window) PostMessage(window, WM_COMMAND, CMD_MODEM_TEST, 0);
        c.dlg->done(0);
    });
    QObject::connect(c.at<QPushButton>("824"), &QPushButton::clicked, dlg,
                     [window, ctx] { TapiConfigure(window, ctx); });
    // Unlike Test, this leaves without store(), so edits made in this dialog are dropped.
    QObject::connect(c.at<QPushButton>("811"), &QPushButton::clicked, dlg, [dlg, window] {
        if (window) PostMessage(window, WM_COMMAND, CMD_CHOOSE_MODEM, 0);
        dlg->done(0);
    });
    return dlg;
}

// Returns 1 when OK was chosen and 0 otherwise. The host is saved before the port is opened, so a
// failed open gives a warning but does not undo the new settings.
int CommunicationsDialog(HWND window, TerminalContext* ctx, int fromMenu) {
    int result = RunAndDeleteDialog(window, CreateCommunicationsDialog(window, ctx));
    if (result != 1) return 0;
    SaveHost(ctx);
    // The port is opened again only for a dialog called from the menu on a live modem connection.
    // The order of the tests matters: ModemOpenPort is called last, when the others have passed.
    if (fromMenu && ctx->connected && ctx->connectionType == CONNECTION_MODEM &&
        !ModemOpenPort(ctx))
        MessageBox(window, LoadString(IDS_MODEM_SETTINGS_FAILED), kAppCaption,
                   MB_OK | MB_ICONWARNING);
    return 1;
}
