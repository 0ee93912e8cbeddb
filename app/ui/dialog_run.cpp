/*
 * Runs the program's settings dialogs modally and supplies the pieces they are built from.
 * RunDialog is the usual path: it greys the fields, places the dialog over its owner and enters
 * the modal loop, where an installed hook may drive it. PaintHostList marks a list so that the
 * grey pass leaves its colours alone. The Make functions give each control the object name by
 * which ControlNamed later finds it, and FromBytes and ToBytes carry text between Qt and fixed
 * byte buffers. The hook is the one piece of state kept here, shared by the whole process.
 */
#include "app/ui/dialog_run.h"

#include "app/session/session_control.h"
#include "app/session/strings.h"
#include "app/settings/global_settings.h"
#include "platform/codepage.h"
#include "platform/msgbox.h"
#include "platform/window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

// Built on first use and returned by reference, so SetDialogHook writes the same object that
// RunDialog reads.
DialogHook& dialogHook() {
    static DialogHook hook;
    return hook;
}

QColor qcolor(COLORREF c) {
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

void paint(QWidget* w, COLORREF background, COLORREF text) {
    QPalette pal = w->palette();
    pal.setColor(QPalette::Base, qcolor(background));
    pal.setColor(QPalette::Text, qcolor(text));
    w->setPalette(pal);
}

// The owner's rectangle on the screen: its widget's frame when shown, else
// the position the window keeps.
QRect ownerRect(HWND owner) {
    if (QWidget* w = owner ? WindowWidget(owner) : nullptr) return w->window()->frameGeometry();
    RECT r = GetWindowRect(owner);
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

} // namespace

void CentreDialog(HWND owner, QDialog* dialog) {
    // The layout must settle the size first, because the placing below is computed from it.
    dialog->adjustSize();
    QScreen* screen = QGuiApplication::primaryScreen();
    QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    QRect o = ownerRect(owner);
    // An owner without a usable rectangle leaves the dialog in the middle of the free screen area.
    QPoint centre = o.isEmpty() ? area.center() : o.center();
    QSize size = dialog->frameSize().expandedTo(dialog->size());
    int x = centre.x() - size.width() / 2, y = centre.y() - size.height() / 2;
    // QRect::right() is the last pixel inside, hence the + 1. On an area 1024 wide a dialog 400
    // wide wanting x = 800 is held at 1023 + 1 - 400 = 624. The outer max wins for a dialog wider
    // than the screen, so its left edge and title stay visible; the next line does the same for
    // the top.
    x = std::max(area.left(), std::min(x, area.right() + 1 - size.width()));
    y = std::max(area.top(), std::min(y, area.bottom() + 1 - size.height()));
    dialog->move(x, y);
}

void PaintFieldsGrey(QWidget* root) {
    for (QLineEdit* e : root->findChildren<QLineEdit*>())
        paint(e, kDialogFieldColor, RGB(0, 0, 0));
    for (QPlainTextEdit* e : root->findChildren<QPlainTextEdit*>())
        paint(e, kDialogFieldColor, RGB(0, 0, 0));
    for (QComboBox* c : root->findChildren<QComboBox*>())
        paint(c, kDialogFieldColor, RGB(0, 0, 0));
    // A list that never had the property reads as false and is painted grey.
    for (QListWidget* l : root->findChildren<QListWidget*>())
        if (!l->property("hostList").toBool()) paint(l, kDialogFieldColor, RGB(0, 0, 0));
}

void PaintHostList(QListWidget* list, const char* iniPath) {
    COLORREF background = RGB(0, 0, 0), foreground = RGB(0, 255, 0);
    ReadPhoneDirectoryColors(iniPath, &background, &foreground);
    // Without this mark the grey pass in RunDialog would paint over the colours set here.
    list->setProperty("hostList", true);
    paint(list, background, foreground);
}

int RunDialog(HWND owner, QDialog* dialog) {
    PaintFieldsGrey(dialog);
    CentreDialog(owner, dialog);
    dialog->setModal(true);
    if (DialogHook hook = dialogHook()) {
        // The zero timer fires only once exec() below is processing events, so the hook sees a
        // running dialog. The hook is captured by copy, and the dialog as context cancels the call
        // if it is destroyed first.
        QTimer::singleShot(0, dialog, [dialog, hook] {
            hook(dialog);
            // A hook that closed the dialog itself keeps its own result code; done(0) is for one
            // left open.
            if (dialog->isVisible()) dialog->done(0);
        });
    }
    return dialog->exec();
}

// The dialog must come from new, and neither it nor its controls may be touched after this
// returns, so its answers have to be stored while it is still open.
int RunAndDeleteDialog(HWND owner, QDialog* dialog) {
    int result = RunDialog(owner, dialog);
    delete dialog;
    return result;
}

void SetDialogHook(DialogHook hook) {
    dialogHook() = std::move(hook);
}

int RefuseWhileConnected(HWND owner) {
    MessageBox(owner, kChangeRefusedText, kAppCaption, MB_OK | MB_ICONERROR);
    return 0;
}

void ShowFileError(HWND owner, const char* path) {
    // A null path leaves the second line empty.
    std::string text = std::string(LoadString(IDS_FILE_ERROR)) + "\n" + (path ? path : "");
    MessageBox(owner, text.c_str(), kAppCaption, MB_OK | MB_ICONERROR);
}

bool ChooseFileByTitle(HWND owner, int titleId, const char* title, char* path, int size) {
    // An installed chooser gets the string number; the title text serves only the Qt dialog below.
    if (GetSessionHooks().chooseFile)
        return GetSessionHooks().chooseFile(owner, titleId, path, size);
    QString f = QFileDialog::getOpenFileName(nullptr, QString::fromLatin1(title),
                                             QString::fromLocal8Bit(path));
    // A cancelled dialog leaves the caller's path as it was.
    if (f.isEmpty() || size <= 0) return false;
    std::snprintf(path, std::size_t(size), "%s", f.toLocal8Bit().constData());
    return true;
}

QPushButton* MakeButton(QWidget* parent, const char* id, const char* label) {
    auto* b = new QPushButton(QString::fromLatin1(label), parent);
    b->setObjectName(id);
    // Inside a QDialog a push button is auto-default, so Enter in a field could press it.
    b->setAutoDefault(false);
    return b;
}

QCheckBox* MakeCheck(QWidget* parent, const char* id, const char* label, bool on) {
    auto* c = new QCheckBox(QString::fromLatin1(label), parent);
    c->setObjectName(id);
    c->setChecked(on);
    return c;
}

QRadioButton* MakeRadio(QWidget* parent, const char* id, const char* label, bool on) {
    auto* r = new QRadioButton(QString::fromLatin1(label), parent);
    r->setObjectName(id);
    r->setChecked(on);
    return r;
}

QLineEdit* MakeEdit(QWidget* parent, const char* id, const QString& text, int maxLength) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(id);
    // Set before the text, so the initial text is held to the limit too. Zero or less keeps Qt's
    // own limit.
    if (maxLength > 0) e->setMaxLength(maxLength);
    e->setText(text);
    return e;
}

QLabel* MakeLabel(QWidget* parent, const char* id, const char* text) {
    auto* l = new QLabel(QString::fromLatin1(text), parent);
    if (id) l->setObjectName(id);
    return l;
}

QString FromBytes(const char* text) {
    QString s;
    // A null pointer gives an empty string. The cast keeps bytes from 0x80 up from turning
    // negative where char is signed.
    for (const char* p = text; p && *p; ++p)
        s.append(QChar(ByteToUnicode(std::uint8_t(*p), CodePage::Cp1252)));
    return s;
}

void ToBytes(const QString& text, char* out, int size) {
    if (!out || size <= 0) return;
    int n = 0;
    for (QChar c : text) {
        // One place is kept for the terminator: with size 8 at most seven characters are copied,
        // and with size 1 the result is empty.
        if (n >= size - 1) break;
        out[n++] = char(UnicodeToByte(c.unicode(), CodePage::Cp1252));
    }
    out[n] = 0;
}

// Searches all levels below root and skips objects of the same name but another type. The inherits
// test is what makes the static_cast in Control<T> valid, and a null root ends in qFatal as well.
QObject* ControlNamed(const QObject* root, const char* id, const QMetaObject& type) {
    if (root) {
        for (QObject* o : root->findChildren<QObject*>(QString::fromLatin1(id)))
            if (o->metaObject()->inherits(&type)) return o;
    }
    qFatal("dialog control %s (%s) is missing", id, type.className());
}
