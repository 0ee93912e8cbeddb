// The floating input window: a text composed in a field and sent in one
// piece. The window and its field are windows of their own (the field's
// text is its window text, line breaks as CR), shown by a modeless dialog.
#include "app/keyboard/smartbuttons.h"

#include "app/keyboard/translate.h"
#include "app/session/session.h"
#include "app/ui/dialog_run.h"
#include "platform/window.h"
#include "video/context.h"

#include <QCheckBox>
#include <QDialog>
#include <QGridLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>

#include <map>
#include <string>

namespace {

constexpr const char* kWindowClass = "KelvaneFloatingInput";
constexpr const char* kFieldClass = "KelvaneInputField";
// Counts the text without its terminating zero, so fieldBytes makes its buffer one byte larger.
constexpr int kFieldMax = 32766;
enum : int {
    ID_SEND = 625,
    ID_RETURN_TYPED = 626,
    ID_FIELD = 627,
    ID_AUTO = 628,
    ID_CONTROL = 629
};

// One entry per input window, keyed by that window's handle. The dialog owns the editor as its Qt
// parent, and field has the key window as its parent. The entry itself frees nothing; WM_DESTROY
// erases it and disposes of the dialog.
struct FloatingInput {
    QDialog* dialog;
    QPlainTextEdit* editor;
    HWND field;
};

std::map<HWND, FloatingInput>& windows() {
    static std::map<HWND, FloatingInput> all;
    return all;
}

// The pointer survives other windows opening, because std::map does not move its values, but it is
// dead once WM_DESTROY erases the entry. Null for a handle without an entry.
FloatingInput* inputOf(HWND window) {
    auto it = windows().find(window);
    return it == windows().end() ? nullptr : &it->second;
}

// LF becomes CR here and fieldText turns it back: "a", LF, "b" is stored as "a", CR, "b". Text
// beyond the limit is cut before the conversion.
std::string fieldBytes(const QString& text) {
    QString t = text.left(kFieldMax);
    t.replace('\n', '\r');
    char buf[kFieldMax + 1];
    ToBytes(t, buf, sizeof buf);
    return buf;
}

QString fieldText(const char* bytes) {
    QString t = FromBytes(bytes);
    t.replace('\r', '\n');
    return t;
}

// The editor asks its window to send on Return (after taking it) and passes
// other control characters on at once instead of taking them.
class InputEditor : public QPlainTextEdit {
  public:
    InputEditor(HWND window, QWidget* parent) : QPlainTextEdit(parent), window_(window) {}

  protected:
    void keyPressEvent(QKeyEvent* e) override {
        const QString t = e->text();
        bool isReturn = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
        if (isReturn) {
            // The base class must insert the line break first. That fires textChanged, which
            // copies the text with its CR into the field, so the send that follows finds the
            // Return already there.
            QPlainTextEdit::keyPressEvent(e);
            SendMessage(window_, WM_COMMAND, ID_RETURN_TYPED, 0);
            return;
        }
        // Backspace (8) stays an editing key, while Ctrl+C (3), Tab (9) or Esc (27) leaves the
        // text alone and goes out as ID_CONTROL. Arrow keys carry no text and reach the editor
        // below.
        if (t.size() == 1 && t[0].unicode() < 32 && t[0].unicode() != 8) {
            SendMessage(window_, WM_COMMAND, ID_CONTROL, LPARAM(t[0].unicode()));
            return;
        }
        QPlainTextEdit::keyPressEvent(e);
    }

  private:
    HWND window_;
};

// Setting the field from outside also has to refresh the visible editor. Its signals are blocked
// meanwhile, or textChanged would write the same text back into the field. A null text counts as
// empty.
LRESULT FieldProc(HWND field, UINT msg, WPARAM, LPARAM lParam) {
    if (msg != WM_SETTEXT) return 0;
    const char* text = reinterpret_cast<const char*>(lParam);
    SetWindowText(field, text ? text : "");
    if (FloatingInput* in = inputOf(GetParent(field))) {
        const QSignalBlocker block(in->editor);
        in->editor->setPlainText(fieldText(text ? text : ""));
    }
    return 1;
}

void closeInput(HWND window) {
    TerminalContext* ctx = static_cast<TerminalContext*>(GetWindowData(window));
    // Cleared before the window goes, so the session is not left with a dead handle; a handle to
    // some other window is left alone.
    if (ctx && ctx->session->hwndFloatingInput == window) ctx->session->hwndFloatingInput = nullptr;
    DestroyWindow(window);
}

LRESULT WindowProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* ctx = static_cast<TerminalContext*>(GetWindowData(window));
    FloatingInput* in = inputOf(window);
    // Comes before the context check so that the entry is erased even without a context. Cancel
    // gets here from inside a click handler of this same dialog, hence deleteLater instead of
    // delete.
    if (msg == WM_DESTROY) {
        if (in) in->dialog->deleteLater();
        windows().erase(window);
        return 0;
    }
    if (msg != WM_COMMAND || !ctx || !in) return 0;
    switch (int(LOWORD(wParam))) {
    case ID_SEND:
        SendInputText(ctx, in->field, 1);
        break;
    // With Auto off, Return has merely added a line break to the text, which waits for the Send
    // button.
    case ID_RETURN_TYPED:
        if (ctx->session->floatingAutoSend) SendInputText(ctx, in->field, 2);
        break;
    case ID_AUTO:
        ctx->session->floatingAutoSend = Control<QCheckBox>(in->dialog, "628")->isChecked();
        break;
    case ID_CONTROL:
        SendTypedChar(ctx, static_cast<unsigned char>(lParam));
        break;
    case 2:
        closeInput(window);
        break;
    }
    return 0;
}

// The object names are the control numbers in text form, and Control finds the widgets by them, so
// "628" has to stay equal to ID_AUTO.
QDialog* buildDialog(HWND window, TerminalContext* ctx, QPlainTextEdit** editor) {
    auto* dlg = new QDialog(WindowWidget(ctx->window));
    dlg->setObjectName("KEYPAD");
    dlg->setWindowTitle("Floating Input");
    dlg->setModal(false);
    auto* grid = new QGridLayout(dlg);
    grid->setContentsMargins(2, 2, 4, 4);
    auto* edit = new InputEditor(window, dlg);
    edit->setObjectName("627");
    grid->addWidget(edit, 0, 0, 4, 1);
    QPushButton* send = MakeButton(dlg, "625", "&Send");
    QCheckBox* autoSend = MakeCheck(dlg, "628", "Auto", ctx->session->floatingAutoSend != 0);
    QPushButton* cancel = MakeButton(dlg, "2", "&Cancel");
    grid->addWidget(send, 0, 1);
    grid->addWidget(autoSend, 1, 1);
    grid->addWidget(cancel, 2, 1);
    grid->setColumnStretch(0, 1);
    auto command = [window](int id) { SendMessage(window, WM_COMMAND, WPARAM(id), 0); };
    QObject::connect(send, &QPushButton::clicked, dlg, [command] { command(ID_SEND); });
    QObject::connect(autoSend, &QCheckBox::clicked, dlg, [command] { command(ID_AUTO); });
    QObject::connect(cancel, &QPushButton::clicked, dlg, [command] { command(2); });
    PaintFieldsGrey(dlg);
    *editor = edit;
    return dlg;
}

} // namespace

void OpenFloatingInput(HWND window, TerminalContext* ctx) {
    SessionRecord* s = ctx->session;
    if (FloatingInput* in = s->hwndFloatingInput ? inputOf(s->hwndFloatingInput) : nullptr) {
        in->dialog->raise();
        in->editor->setFocus();
        return;
    }
    static bool registered = RegisterWindowClass(kWindowClass, WindowProc) &&
                             RegisterWindowClass(kFieldClass, FieldProc);
    if (!registered) return;
    // The window comes before the dialog because the editor and the buttons send their commands to
    // its handle. WindowProc ignores commands until both the context and the map entry are set.
    HWND input = CreateWindowOf(kWindowClass, "Floating Input", window, nullptr);
    if (!input) return;
    SetWindowData(input, ctx);
    HWND field = CreateWindowOf(kFieldClass, "", input, nullptr);
    QPlainTextEdit* editor = nullptr;
    QDialog* dlg = buildDialog(input, ctx, &editor);
    windows()[input] = FloatingInput{dlg, editor, field};
    QObject::connect(editor, &QPlainTextEdit::textChanged, dlg, [field, editor] {
        QString text = editor->toPlainText();
        if (text.size() > kFieldMax) {
            // The field holds no more than its limit; the rest is dropped.
            const QSignalBlocker block(editor);
            text.truncate(kFieldMax);
            editor->setPlainText(text);
            // setPlainText puts the cursor at the start, so it is moved back to where typing goes
            // on.
            editor->moveCursor(QTextCursor::End);
        }
        // SendInputText reads the field and not the editor, so each change must be copied over.
        SetWindowText(field, fieldBytes(text).c_str());
    });
    s->hwndFloatingInput = input;
    CentreDialog(window, dlg);
    dlg->show();
    editor->setFocus();
}

QDialog* FloatingInputDialog(TerminalContext* ctx) {
    HWND w = ctx->session->hwndFloatingInput;
    FloatingInput* in = w ? inputOf(w) : nullptr;
    return in ? in->dialog : nullptr;
}

// Mode 1 (Send) adds the CR: "ls" goes out as "ls" CR, and an empty field as a lone CR. Mode 2
// (Return typed) adds nothing, since the text already holds its CR.
void SendInputText(TerminalContext* ctx, HWND edit, int mode) {
    if (!IsWindow(edit)) return;
    std::string text = GetWindowText(edit);
    if (mode == 1) text += '\r';
    if (!text.empty())
        SendKeyBytes(ctx, reinterpret_cast<const unsigned char*>(text.data()), int(text.size()));
    // For the floating field this runs FieldProc, which empties the editor along with the window
    // text.
    SendMessage(edit, WM_SETTEXT, 0, LPARAM(""));
    if (FloatingInput* in = inputOf(GetParent(edit)))
        in->editor->setFocus();
    else
        SetFocus(edit);
}
