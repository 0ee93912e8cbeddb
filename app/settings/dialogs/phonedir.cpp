// The phone directory: the host sections after [Phone Directory], the
// fields of the selected host, and Add, Change, Delete and Connect.
#include "app/settings/dialogs/host_lists.h"
#include "app/settings/dialogs/phonedir_fields.h"
#include "app/settings/dialogs/settings_dialogs.h"
#include "app/ui/dialog_run.h"

#include "app/keyboard/keydialogs.h"
#include "app/keyboard/keysets.h"
#include "app/script/script.h"
#include "app/session/commands.h"
#include "app/session/program_args.h"
#include "app/session/session.h"
#include "app/session/session_control.h"
#include "app/session/strings.h"
#include "app/settings/emulations.h"
#include "app/settings/host_profile.h"
#include "app/settings/settings_file.h"
#include "app/settings/terminal_reset.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/window.h"
#include "video/context.h"

#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// What applyFields is asked to do. All three save when there is no connection; APPLY_CONNECT alone
// gets past an open one, by starting another copy, and APPLY_ADD also resets the window title to
// the new name.
enum Purpose { APPLY_CHANGE, APPLY_CONNECT, APPLY_ADD };

// The pointers that the dialog's helpers share. It owns none of them, so the click handlers copy
// it by value and stay valid after CreatePhoneDirectoryDialog returns. Controls are looked up by
// their object name, so an id used here must be one that buildControls gave out.
struct PhoneDir {
    HWND window;
    TerminalContext* ctx;
    QDialog* dlg;
    template <typename T> T* at(const char* id) const { return Control<T>(dlg, id); }
    QString text(const char* id) const { return at<QLineEdit>(id)->text(); }
};

QString hostSetting(const char* host, const char* key, const char* def, const char* ini) {
    return FromBytes(ProfileGetText(host, key, def, ini).c_str());
}

// Works from the type passed in, not from the context, because the radio buttons relabel the
// fields even while an open connection keeps its own type. Field 510, the PIN, can be edited for a
// modem only.
void relabel(const PhoneDir& pd, int connectionType) {
    bool modem = connectionType == CONNECTION_MODEM;
    pd.at<QLabel>("523")->setText(modem ? "Name" : "Host Name");
    pd.at<QLabel>("524")->setText(modem ? "Phone Number" : "Host/IP");
    pd.at<QLabel>("527")->setText(modem ? "Suffix" : "Telnet Port");
    pd.at<QLineEdit>("510")->setEnabled(modem);
}

// Signals are blocked because the box's currentTextChanged handler would switch the session's key
// set just for showing a host. The match ignores case; a name that isn't listed leaves nothing
// selected, which applyFields takes as DEFAULT.
void selectKeySet(const PhoneDir& pd, const QString& name) {
    auto* sets = pd.at<QComboBox>("522");
    const QSignalBlocker block(sets);
    sets->setCurrentIndex(sets->findText(name, Qt::MatchFixedString));
}

// Shows the numbers as texts; ModemFieldsToContext turns the same texts back when Modem Settings
// is pressed.
void showModemFields(const PhoneDir& pd, int baud, int parity, int byteSize, int stopBits) {
    ModemFieldTexts t;
    ModemFieldsFromValues(baud, parity, byteSize, stopBits, &t);
    pd.at<QLineEdit>("505")->setText(t.baud);
    pd.at<QLineEdit>("506")->setText(t.parity);
    pd.at<QLineEdit>("507")->setText(t.dataBits);
    pd.at<QLineEdit>("508")->setText(t.stopBits);
}

// Fills the fields from the named host's section (the selection changed).
void fillFields(const PhoneDir& pd, const QString& name) {
    TerminalContext* ctx = pd.ctx;
    SessionRecord* s = ctx->session;
    char host[kHostNameSize];
    ToBytes(name, host, sizeof host);
    // Without a connection, moving through the list makes the selected host the session's host and
    // loads it. With one, the session must stay as it is, so the fields below are just read from
    // the settings file. The name check avoids loading the current host again.
    if (!ctx->connected && std::strcmp(host, s->hostName) != 0) {
        std::snprintf(s->hostName, sizeof s->hostName, "%s", host);
        LoadHost(ctx, 0);
    }
    const char* ini = s->iniPath;
    pd.at<QLineEdit>("502")->setText(name);
    selectKeySet(pd, hostSetting(host, "KEYNAME", "DEFAULT", ini));
    pd.at<QLineEdit>("503")->setText(hostSetting(host, "Phone", "", ini));
    int network = ProfileGetInt(host, "network", 2, ini);
    pd.at<QRadioButton>("520")->setChecked(network == CONNECTION_MODEM);
    pd.at<QRadioButton>("519")->setChecked(network != CONNECTION_MODEM);
    const EmulationInfo* emu = FindEmulation(ProfileGetInt(host, "emulation", 2, ini));
    auto* emulations = pd.at<QComboBox>("518");
    // An emulation that is unknown or not offered in this box shows as no selection, and
    // emulationNumber reads that as ANSI.
    emulations->setCurrentIndex(emu ? emulations->findText(emu->name) : -1);
    // Cleared first, because a TCP/IP host fills only 509 of these and would otherwise show the
    // last modem host's values.
    for (const char* id : {"505", "506", "507", "508", "509", "510"})
        pd.at<QLineEdit>(id)->clear();
    relabel(pd, ctx->connectionType);
    if (network == CONNECTION_MODEM) {
        pd.at<QLineEdit>("509")->setText(hostSetting(host, "SUFFIX", "", ini).left(28));
        if (ProfileGetInt(host, "PINFLAG", 0, ini)) pd.at<QLineEdit>("510")->setText("1");
        showModemFields(
            pd, ProfileGetInt(host, "Baud", 19200, ini), ProfileGetInt(host, "Parity", 0, ini),
            ProfileGetInt(host, "ByteSize", 8, ini), ProfileGetInt(host, "StopBits", 0, ini));
    } else {
        pd.at<QLineEdit>("509")->setText(hostSetting(host, "TELNETPORT", "23", ini));
    }
    pd.at<QLineEdit>("502")->selectAll();
}

// With no current item, as in an empty list, the fields keep what they show.
void onSelectionChanged(const PhoneDir& pd) {
    QListWidgetItem* item = pd.at<QListWidget>("501")->currentItem();
    if (item) fillFields(pd, item->text());
}

// Searches the whole emulation table by the shown name, not by the box's index, since the box
// leaves out entries that are not meant for the phone directory and its indexes differ from the
// table's.
int emulationNumber(const PhoneDir& pd) {
    QString name = pd.at<QComboBox>("518")->currentText();
    if (name.isEmpty()) name = "ANSI";
    int count = 0;
    const EmulationInfo* list = EmulationList(&count);
    for (int i = 0; i < count; ++i)
        if (name == QLatin1String(list[i].name)) return list[i].number;
    return EMU_ANSI;
}

// Digits of the port field, saturating; 0 (or none) is the telnet port.
int portNumber(const QString& text) {
    long n = 0;
    for (QChar c : text.left(19)) {
        if (!c.isDigit()) break;
        // Capping at every step keeps n small however many digits follow: for "99999" the last
        // step makes 9999 * 10 + 9 = 99999, which becomes 65535. Reading stops at the first
        // character that is not a digit, so "23x" gives 23.
        n = std::min(65535L, n * 10 + c.digitValue());
    }
    return n == 0 ? 23 : int(n);
}

// The fields become the current host's settings (Change, Connect, Add).
// Returns 0 (nothing done), 1 (another copy started) or 2 (saved).
int applyFields(const PhoneDir& pd, Purpose purpose) {
    TerminalContext* ctx = pd.ctx;
    SessionRecord* s = ctx->session;
    char name[kHostNameSize];
    ToBytes(pd.text("502"), name, sizeof name);
    // The checks run before anything is written, so a return from here leaves both session and
    // settings file untouched.
    if (!name[0]) return 0;
    if (name[0] == ' ') {
        MessageBox(pd.window, LoadString(IDS_HOST_NAME_SPACE), kAppCaption, MB_OK | MB_ICONERROR);
        return 0;
    }
    // An open connection can't be replaced from here, so Connect hands the host name to a second
    // copy of the program and this session stays as it is.
    if (purpose == APPLY_CONNECT && ctx->connected) {
        // One argument, blanks and all: the copy reads its arguments as given.
        StartProgramArgs({JoinPath(ProgramDirectory(), "kelvane"), name}, SW_SHOWNORMAL);
        return 1;
    }
    if (ctx->connected) return RefuseWhileConnected(pd.window);
    SettingsWrite(kTermSection, "HOST", name, s->iniPath);
    std::snprintf(s->hostName, sizeof s->hostName, "%s", name);
    // A new host starts with its own name as window title, cut to 79 characters, in place of the
    // title of the host that was loaded before.
    if (purpose == APPLY_ADD) {
        std::snprintf(s->windowTitle, sizeof s->windowTitle, "%.79s", name);
        s->title[0] = 0;
    }
    // Matches fillFields, which shows "1" for a set flag and an empty field otherwise.
    s->pinFlag = pd.text("510").startsWith('1');
    QString keySet = pd.at<QComboBox>("522")->currentText();
    // Needed even though the box has its own handler: selectKeySet fills the box with signals
    // blocked, so the session may not have the shown set yet.
    SelectKeySet(ctx, keySet.isEmpty() ? "DEFAULT" : keySet.toLatin1().constData());
    ctx->connectionType =
        pd.at<QRadioButton>("520")->isChecked() ? CONNECTION_MODEM : CONNECTION_TCPIP;
    ToBytes(pd.text("503"), s->phone, sizeof s->phone);
    SetSessionEmulation(ctx, emulationNumber(pd));
    // Field 509 holds two different settings, the port or the dial suffix. The type taken from the
    // radio buttons above decides which one is stored, so it has to be set first.
    if (ctx->connectionType == CONNECTION_TCPIP)
        s->telnetPort = portNumber(pd.text("509"));
    else
        ToBytes(pd.text("509").left(29), s->dialSuffix, sizeof s->dialSuffix);
    SetWindowText(pd.window, s->windowTitle);
    if (pd.window) InvalidateRect(pd.window, nullptr);
    // Comes last, once the session holds the values from the fields.
    SaveHost(ctx);
    return 2;
}

// Puts the name in the list and selects it, then saves through applyFields. A name that is empty
// or starts with a blank, or an open connection, skips the list step, but applyFields still runs
// so that its own checks can answer.
void onAdd(const PhoneDir& pd) {
    TerminalContext* ctx = pd.ctx;
    QString name = pd.text("502");
    if (!ctx->connected && !name.isEmpty() && !name.startsWith(' ')) {
        ToBytes(name, ctx->session->hostName, kHostNameSize);
        auto* hosts = pd.at<QListWidget>("501");
        // Selecting the item would otherwise call fillFields, which replaces what the user just
        // typed with the stored settings of that name. An exact match in the list is reused, so
        // adding a host twice doesn't list it twice.
        const QSignalBlocker block(hosts);
        QList<QListWidgetItem*> found = hosts->findItems(name, Qt::MatchExactly);
        QListWidgetItem* item = found.isEmpty() ? new QListWidgetItem(name, hosts) : found[0];
        hosts->setCurrentItem(item);
    }
    applyFields(pd, APPLY_ADD);
}

void onDelete(const PhoneDir& pd) {
    // Deletes nothing while connected; applyFields is called for its refusal.
    if (pd.ctx->connected) {
        applyFields(pd, APPLY_CHANGE);
        return;
    }
    auto* hosts = pd.at<QListWidget>("501");
    int row = hosts->currentRow();
    if (row < 0) return;
    char name[kHostNameSize];
    ToBytes(pd.text("502"), name, sizeof name);
    // The list changes only after DeleteHost reports success, so a failed deletion keeps its
    // entry.
    if (!DeleteHost(pd.ctx, name)) return;
    {
        // Taking the item out moves the selection, and each move would load a host. The signals
        // are held back until the final row is set, and the fields are then filled once below.
        // Deleting row 3 selects row 2, deleting row 0 selects the new row 0, and an emptied list
        // gets -1.
        const QSignalBlocker block(hosts);
        // takeItem gives up the list's ownership, so the item must be deleted here.
        delete hosts->takeItem(row);
        hosts->setCurrentRow(hosts->count() ? std::max(0, row - 1) : -1);
    }
    onSelectionChanged(pd);
}

// Puts the shown serial texts into the context so that the communications dialog starts from them.
// On result 1 the new values go back into the read-only fields and the host is saved with them;
// any other result saves nothing.
void onModemSettings(const PhoneDir& pd) {
    TerminalContext* ctx = pd.ctx;
    ModemFieldsToContext(
        ctx, pd.text("505").toLatin1().constData(), pd.text("506").toLatin1().constData(),
        pd.text("507").toLatin1().constData(), pd.text("508").toLatin1().constData());
    if (CommunicationsDialog(pd.window, ctx, 0) != 1) return;
    showModemFields(pd, ctx->baud, ctx->parity, ctx->byteSize, ctx->stopBits);
    applyFields(pd, APPLY_CHANGE);
}

void fillHostList(const PhoneDir& pd) {
    SessionRecord* s = pd.ctx->session;
    auto* hosts = pd.at<QListWidget>("501");
    std::vector<std::string> names;
    // After a failed read the error is shown and the dialog goes on with whatever names were
    // returned.
    if (!ReadPhoneDirectoryHosts(s->iniPath, &names)) ShowFileError(pd.window, s->iniPath);
    const QSignalBlocker block(hosts);
    for (const std::string& n : names)
        hosts->addItem(FromBytes(n.c_str()));
    hosts->sortItems();
    // Selects the session's host, or the modem test host when the session's is not listed. If
    // neither is there, no item is chosen here. The match is exact, case included.
    QList<QListWidgetItem*> current = hosts->findItems(FromBytes(s->hostName), Qt::MatchExactly);
    if (current.isEmpty()) current = hosts->findItems(kModemTestHost, Qt::MatchExactly);
    if (!current.isEmpty()) hosts->setCurrentItem(current[0]);
}

// Lays out the controls and gives them the object names by which the rest of the code finds them.
// The host list takes column 0 over rows 0 to 8, and r counts the rows beside it: four fields, the
// serial group, the radio buttons, the two boxes, then two rows of settings buttons. The action
// buttons go below in row 9.
void buildControls(QDialog* dlg, QGridLayout* grid) {
    auto* hosts = new QListWidget(dlg);
    hosts->setObjectName("501");
    grid->addWidget(hosts, 0, 0, 9, 1);
    const char* rows[][3] = {{"523", "Host Name", "502"},
                             {"524", "Host/IP", "503"},
                             {"527", "Telnet Port", "509"},
                             {"528", "PIN", "510"}};
    int r = 0;
    for (auto& row : rows) {
        grid->addWidget(MakeLabel(dlg, row[0], row[1]), r, 1);
        grid->addWidget(MakeEdit(dlg, row[2], QString(), 254), r++, 2, 1, 2);
    }
    auto* serial = new QGroupBox(dlg);
    auto* sg = new QGridLayout(serial);
    const char* serialIds[] = {"505", "506", "507", "508"};
    const char* serialLabels[] = {"Baud", "Parity", "Data", "Stop"};
    for (int i = 0; i < 4; ++i) {
        sg->addWidget(MakeLabel(serial, nullptr, serialLabels[i]), 0, i);
        QLineEdit* e = MakeEdit(serial, serialIds[i], QString(), 8);
        // These values change through Modem Settings, not by typing.
        e->setReadOnly(true);
        sg->addWidget(e, 1, i);
    }
    grid->addWidget(serial, r++, 1, 1, 3);
    grid->addWidget(MakeRadio(dlg, "519", "TCPIP", true), r, 1);
    grid->addWidget(MakeRadio(dlg, "520", "Modem", false), r++, 2);
    auto* emulations = new QComboBox(dlg);
    emulations->setObjectName("518");
    int count = 0;
    const EmulationInfo* list = EmulationList(&count);
    for (int i = 0; i < count; ++i)
        if (list[i].inPhoneDirectory) emulations->addItem(list[i].name);
    grid->addWidget(emulations, r, 1);
    auto* sets = new QComboBox(dlg);
    sets->setObjectName("522");
    grid->addWidget(sets, r++, 2, 1, 2);
    const char* settings[][2] = {{"535", "Font"},
                                 {"536", "Color"},
                                 {"514", "Modem Settings"},
                                 {"531", "Desktop"},
                                 {"521", "Select Logon Script"},
                                 {"517", "International Mapping"}};
    // Three buttons to a row: i = 4 gives row r + 1 and column 2.
    for (int i = 0; i < 6; ++i)
        grid->addWidget(MakeButton(dlg, settings[i][0], settings[i][1]), r + i / 3, 1 + i % 3);
    r += 2;
    const char* actions[][2] = {{"511", "Add"},  {"512", "Change"},  {"513", "Delete"},
                                {"525", "Help"}, {"534", "Connect"}, {"1", "OK"},
                                {"2", "Cancel"}};
    auto* row = new QHBoxLayout;
    for (auto& a : actions)
        row->addWidget(MakeButton(dlg, a[0], a[1]));
    grid->addLayout(row, 9, 0, 1, 4);
    // Makes Connect the button that Enter presses.
    Control<QPushButton>(dlg, "534")->setDefault(true);
}

void connectControls(const PhoneDir& pd) {
    QDialog* dlg = pd.dlg;
    TerminalContext* ctx = pd.ctx;
    HWND window = pd.window;
    // The reference to pd is used only while this function runs; the actions handed in carry their
    // own copies.
    auto click = [&pd](const char* id, auto action) {
        QObject::connect(pd.at<QPushButton>(id), &QPushButton::clicked, pd.dlg, action);
    };
    // OK saves as Change does and closes with 1 whatever applyFields returned. While connected it
    // just closes.
    click("1", [pd] {
        if (!pd.ctx->connected) {
            ApplyHost(pd.ctx);
            applyFields(pd, APPLY_CHANGE);
        }
        pd.dlg->done(1);
    });
    click("2", [dlg] { dlg->done(0); });
    click("534", [pd] {
        if (!pd.ctx->connected) ApplyHost(pd.ctx);
        // The result of applyFields becomes the dialog's result: 1 when another copy was started,
        // 2 when the host was saved. A refused name gives 0 and closes the dialog as Cancel does.
        pd.dlg->done(applyFields(pd, APPLY_CONNECT));
    });
    click("511", [pd] { onAdd(pd); });
    click("512", [pd] { applyFields(pd, APPLY_CHANGE); });
    click("513", [pd] { onDelete(pd); });
    click("514", [pd] { onModemSettings(pd); });
    click("517", [ctx] { MapFileDialog(ctx); });
    click("521", [ctx] { ScriptFileDialog(ctx); });
    click("525", [window] {
        if (window)
            SendMessage(window, WM_COMMAND, CMD_HELP_KEYWORD, LPARAM(kHelpDirectoryMaintenance));
    });
    click("531", [window, ctx] { DesktopDialog(window, ctx); });
    click("535", [window, ctx] { FontDialog(window, ctx); });
    click("536", [window, ctx] { ScreenColorsDialog(window, ctx); });
    for (const char* id : {"519", "520"}) {
        QObject::connect(pd.at<QRadioButton>(id), &QRadioButton::clicked, dlg, [pd, id] {
            int type = std::strcmp(id, "520") == 0 ? CONNECTION_MODEM : CONNECTION_TCPIP;
            // The open connection keeps its type; only the labels follow.
            if (!pd.ctx->connected) pd.ctx->connectionType = type;
            relabel(pd, type);
        });
    }
    auto* sets = pd.at<QComboBox>("522");
    // A choice by the user reaches the session at once, before Change or OK; Cancel doesn't take
    // it back.
    QObject::connect(sets, &QComboBox::currentTextChanged, dlg, [ctx](const QString& name) {
        SelectKeySet(ctx, name.isEmpty() ? "DEFAULT" : name.toLatin1().constData());
    });
    auto* hosts = pd.at<QListWidget>("501");
    QObject::connect(hosts, &QListWidget::currentItemChanged, dlg, [pd](QListWidgetItem* item) {
        // The signal also comes with a null item when the list loses its current one.
        if (item) onSelectionChanged(pd);
    });
    QObject::connect(hosts, &QListWidget::itemDoubleClicked, dlg, [pd](QListWidgetItem*) {
        // Fills the fields from the host's stored settings again, so edits not yet saved are
        // dropped before connecting.
        onSelectionChanged(pd);
        pd.dlg->done(applyFields(pd, APPLY_CONNECT));
    });
}

} // namespace

// The order matters: the controls must exist before they are looked up, and both the key sets and
// the host list are filled before the handlers are connected, so that filling them changes nothing
// in the session. onSelectionChanged then fills the fields once for the selected host. The caller
// gets the dialog and has to delete it.
QDialog* CreatePhoneDirectoryDialog(HWND window, TerminalContext* ctx) {
    SessionRecord* s = ctx->session;
    auto* dlg = new QDialog;
    dlg->setObjectName("PHONEDIR");
    dlg->setWindowTitle("Phone Directory");
    auto* grid = new QGridLayout(dlg);
    buildControls(dlg, grid);
    PhoneDir pd{window, ctx, dlg};
    PaintHostList(pd.at<QListWidget>("501"), s->iniPath);
    relabel(pd, ctx->connectionType);
    auto* sets = pd.at<QComboBox>("522");
    for (const std::string& name : ListKeySets(s->iniPath, 1))
        sets->addItem(FromBytes(name.c_str()));
    fillHostList(pd);
    connectControls(pd);
    onSelectionChanged(pd);
    // Add, Change, Delete and OK are off while connected. Connect stays on, since it can start
    // another copy.
    for (const char* id : {"511", "512", "513", "1"})
        pd.at<QPushButton>(id)->setEnabled(!ctx->connected);
    return dlg;
}

int PhoneDirectoryDialog(HWND window, TerminalContext* ctx) {
    return RunAndDeleteDialog(window, CreatePhoneDirectoryDialog(window, ctx));
}
