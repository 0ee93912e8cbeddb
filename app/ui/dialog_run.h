// What every settings dialog shares: placing it on the main window, the
// light grey fields and coloured host lists, running it modally (with a hook
// that lets tests drive a dialog that is really running), controls made by
// their numbers, and the refusal while connected.
#pragma once
#include "platform/types.h"

#include <functional>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QDialog;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QString;
class QWidget;
struct TerminalContext;

constexpr COLORREF kDialogFieldColor = RGB(192, 192, 192);
constexpr const char* kChangeRefusedText =
    "Settings failed!\nYou cannot make changes while connected.";

// Centre of the dialog on the centre of the owner's window, moved back inside
// the screen when it would stick out.
void CentreDialog(HWND owner, QDialog* dialog);
// Edits and lists of the dialog (and its pages) on light grey.
void PaintFieldsGrey(QWidget* root);
// A list in the [Phone Directory] colours of the settings file.
void PaintHostList(QListWidget* list, const char* iniPath);

// Runs the dialog modally on the owner's window and returns the code it was
// closed with (done(n); accept is 1, reject 0).
int RunDialog(HWND owner, QDialog* dialog);
// RunDialog, then the dialog is deleted: for the dialogs made for one run.
int RunAndDeleteDialog(HWND owner, QDialog* dialog);
// Tests: called with every dialog once it is running; a dialog still open
// when the hook returns is closed with 0.
using DialogHook = std::function<void(QDialog*)>;
void SetDialogHook(DialogHook hook);

// The error box of a change refused while connected. Returns 0.
int RefuseWhileConnected(HWND owner);
// An error box with a string-table text, the path on its second line.
void ShowFileError(HWND owner, const char* path);

// A file chooser titled by its string number: the session's chooser when the
// shell installed one, else a plain file dialog. path holds the current value
// (the start) and receives the choice. Returns true when one was chosen.
bool ChooseFileByTitle(HWND owner, int titleId, const char* title, char* path, int size);

// The colour chooser with the sixteen ANSI colours as custom colours, and
// the font chooser (fixed-pitch faces; colour is the text colour). Tests set
// hooks that answer in their place. Both return true on OK.
struct LogFont;
bool ChooseColorFor(HWND owner, COLORREF* color, const COLORREF custom[16]);
bool ChooseFontFor(HWND owner, LogFont* font, COLORREF* color);
using ColorChooserHook = std::function<bool(COLORREF*)>;
using FontChooserHook = std::function<bool(LogFont*, COLORREF*)>;
void SetColorChooserHook(ColorChooserHook hook);
void SetFontChooserHook(FontChooserHook hook);

// The control of type T named id inside root. A dialog without it is a
// fault of the program: it stops with the id and the type named, instead
// of going on with a null control.
class QMetaObject;
class QObject;
QObject* ControlNamed(const QObject* root, const char* id, const QMetaObject& type);
template <typename T> T* Control(const QObject* root, const char* id) {
    return static_cast<T*>(ControlNamed(root, id, T::staticMetaObject));
}

// Controls named by their numbers.
QPushButton* MakeButton(QWidget* parent, const char* id, const char* label);
QCheckBox* MakeCheck(QWidget* parent, const char* id, const char* label, bool on);
QRadioButton* MakeRadio(QWidget* parent, const char* id, const char* label, bool on);
QLineEdit* MakeEdit(QWidget* parent, const char* id, const QString& text, int maxLength);
QLabel* MakeLabel(QWidget* parent, const char* id, const char* text);

// Texts between the dialogs and the settings' byte strings (Windows-1252).
QString FromBytes(const char* text);
// Copies the text into out, cut to size - 1 bytes.
void ToBytes(const QString& text, char* out, int size);
