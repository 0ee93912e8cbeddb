/*
 * Moves text between the program's strings and Qt's clipboard or primary selection. The
 * Windows-1252 calls convert through UTF-16, the UTF-8 calls through QString alone. Both kinds end
 * in setText or boardText, which first check that a GUI application object exists.
 */
#include "platform/clipboard.h"

#include "platform/codepage.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QString>

namespace {

bool isHighSurrogate(char16_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
bool isLowSurrogate(char16_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

bool haveClipboard() {
    // A plain QCoreApplication fails this cast just as a null instance does, because the clipboard
    // belongs to the GUI application.
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance());
}

// PRIMARY exists only where the window system has it; without it (or
// without a Qt application object) setting does nothing.
bool setText(QClipboard::Mode mode, const QString& value) {
    if (!haveClipboard()) return false;
    QClipboard* board = QGuiApplication::clipboard();
    if (mode == QClipboard::Selection && !board->supportsSelection()) return false;
    // True from here means the text was handed to Qt; it is not read back.
    board->setText(value, mode);
    return true;
}

QString boardText(QClipboard::Mode mode) {
    // Callers cannot tell a missing application from a clipboard without text: both give an empty
    // string.
    return haveClipboard() ? QGuiApplication::clipboard()->text(mode) : QString();
}

} // namespace

std::u16string Cp1252ToUtf16(const std::string& bytes) {
    std::u16string out;
    out.reserve(bytes.size());
    for (char b : bytes)
        out.push_back(ByteToUnicode(std::uint8_t(b), CodePage::Cp1252));
    return out;
}

std::string Utf16ToCp1252(const std::u16string& text, char fallback) {
    std::string out;
    out.reserve(text.size());
    // U+1F600 arrives as D83D DE00: the first unit gives the fallback and the second is skipped,
    // so one '?' comes out, not two. The result can therefore be shorter than the input.
    for (size_t i = 0; i < text.size(); i++) {
        out.push_back(char(UnicodeToByte(text[i], CodePage::Cp1252, std::uint8_t(fallback))));
        // A character outside the basic plane is one character in two units.
        if (isHighSurrogate(text[i]) && i + 1 < text.size() && isLowSurrogate(text[i + 1])) i++;
    }
    return out;
}

bool SetClipboardText(const std::string& text) {
    return setText(QClipboard::Clipboard, QString::fromStdU16String(Cp1252ToUtf16(text)));
}

std::string GetClipboardText() {
    return Utf16ToCp1252(boardText(QClipboard::Clipboard).toStdU16String());
}

bool SetPrimarySelectionText(const std::string& text) {
    return setText(QClipboard::Selection, QString::fromStdU16String(Cp1252ToUtf16(text)));
}

std::string GetPrimarySelectionText() {
    return Utf16ToCp1252(boardText(QClipboard::Selection).toStdU16String());
}

bool SetClipboardUtf8(const std::string& text) {
    // The size is passed along, so a zero byte inside the text does not cut it short.
    return setText(QClipboard::Clipboard, QString::fromUtf8(text.data(), qsizetype(text.size())));
}

std::string GetClipboardUtf8() {
    return boardText(QClipboard::Clipboard).toStdString();
}

bool SetPrimarySelectionUtf8(const std::string& text) {
    return setText(QClipboard::Selection, QString::fromUtf8(text.data(), qsizetype(text.size())));
}

std::string GetPrimarySelectionUtf8() {
    return boardText(QClipboard::Selection).toStdString();
}
