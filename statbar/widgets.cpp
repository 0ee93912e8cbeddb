/*
 * Gives the bar and its input box Qt widgets when the parent has one. Text runs both ways: an edit
 * in the line raises textChanged, which stores the text as bytes in the box's window text, while
 * InputBoxWidgetSetText and InputBoxWidgetType carry changes from the box into the editor. The
 * bar's widget must come first, since the editor is created inside it.
 */
#include "statbar/widgets.h"

#include "statbar/record.h"

#include "platform/codepage.h"
#include "platform/widget.h"
#include "platform/window.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>

#include <algorithm>
#include <string>

namespace {

// Null gives an empty string. The cast to an unsigned byte keeps values above 127 from turning
// negative: byte 0x80 becomes U+20AC, the euro sign.
QString fromBytes(const char* text) {
    QString s;
    for (const char* p = text; p && *p; ++p)
        s.append(QChar(ByteToUnicode(std::uint8_t(*p), CodePage::Cp1252)));
    return s;
}

std::string toBytes(const QString& s) {
    std::string out;
    for (QChar c : s)
        out.push_back(char(UnicodeToByte(c.unicode(), CodePage::Cp1252)));
    return out;
}

// Control characters typed here become WM_CHAR to the box, whose procedure
// passes them on to the program; the rest is ordinary editing.
class InputLine : public QLineEdit {
  public:
    InputLine(HWND box, QWidget* parent) : QLineEdit(parent), box_(box) {}

  protected:
    // Enter arrives as character 13 and goes to the box. Returning without the base call keeps the
    // editor from handling it too. Backspace, 8, stays with the editor.
    void keyPressEvent(QKeyEvent* e) override {
        const QString t = e->text();
        if (t.size() == 1 && t[0].unicode() < 32 && t[0].unicode() != 8) {
            SendMessage(box_, WM_CHAR, WPARAM(t[0].unicode()), 0);
            return;
        }
        QLineEdit::keyPressEvent(e);
    }
    // Otherwise Qt would use Tab to move the focus before keyPressEvent saw it.
    bool focusNextPrevChild(bool) override { return false; } // Tab goes to the program

  private:
    HWND box_;
};

InputLine* editorOf(HWND box) {
    return dynamic_cast<InputLine*>(WindowWidget(box));
}

} // namespace

int StatusScreenDpi() {
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    QScreen* s = app ? QGuiApplication::primaryScreen() : nullptr;
    int dpi = s ? int(s->logicalDotsPerInchY() + 0.5) : 96;
    return dpi > 0 ? dpi : 96;
}

void CreateStatusBarWidget(HWND bar, HWND parent) {
    QWidget* host = WindowWidget(parent);
    if (!host) return;
    auto* w = new SurfaceWidget(bar, host);
    w->setFocusPolicy(Qt::NoFocus);
    w->setAcceptDrops(false);
    w->raise();
}

void CreateInputBoxWidget(HWND box, HWND bar, const LogFont& font) {
    QWidget* host = WindowWidget(bar);
    if (!host) return;
    auto* line = new InputLine(box, host);
    line->setFrame(false);
    line->setMaxLength(255);
    line->setTextMargins(0, 0, 0, 0);
    QFont f(QString::fromLatin1(font.lfFaceName));
    // A height of -12 becomes 12 pixels; the lower bound of 1 is there because Qt does not accept
    // a pixel size of 0.
    f.setPixelSize(font.lfHeight < 0 ? -font.lfHeight : std::max(1, font.lfHeight));
    line->setFont(f);
    QPalette pal = line->palette();
    const QColor grey(GetRValue(kInputBoxColor), GetGValue(kInputBoxColor),
                      GetBValue(kInputBoxColor));
    pal.setColor(QPalette::Base, grey);
    pal.setColor(QPalette::Window, grey);
    pal.setColor(QPalette::Text, Qt::black);
    line->setPalette(pal);
    line->setAutoFillBackground(true);
    AttachWidget(box, line);
    QObject::connect(line, &QLineEdit::textChanged, line,
                     [box](const QString& s) { SetWindowText(box, toBytes(s).c_str()); });
}

void InputBoxWidgetSetText(HWND box, const char* text) {
    InputLine* line = editorOf(box);
    if (!line) return;
    // Keeps textChanged from writing the same text back to the window.
    const QSignalBlocker block(line);
    line->setText(fromBytes(text));
}

bool InputBoxWidgetType(HWND box, unsigned ch) {
    InputLine* line = editorOf(box);
    if (!line) return false;
    // Other control characters and 127 type nothing but still return true, because an editor
    // exists.
    if (ch == 8)
        line->backspace();
    else if (ch >= 32 && ch != 127)
        line->insert(QString(QChar(ByteToUnicode(std::uint8_t(ch), CodePage::Cp1252))));
    return true;
}
