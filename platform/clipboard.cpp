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
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance());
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
    for (size_t i = 0; i < text.size(); i++) {
        out.push_back(char(UnicodeToByte(text[i], CodePage::Cp1252, std::uint8_t(fallback))));
        // A character outside the basic plane is one character in two units.
        if (isHighSurrogate(text[i]) && i + 1 < text.size() && isLowSurrogate(text[i + 1])) i++;
    }
    return out;
}

bool SetClipboardText(const std::string& text) {
    if (!haveClipboard()) return false;
    QGuiApplication::clipboard()->setText(QString::fromStdU16String(Cp1252ToUtf16(text)));
    return true;
}

std::string GetClipboardText() {
    if (!haveClipboard()) return std::string();
    return Utf16ToCp1252(QGuiApplication::clipboard()->text().toStdU16String());
}

bool SetPrimarySelectionText(const std::string& text) {
    if (!haveClipboard() || !QGuiApplication::clipboard()->supportsSelection()) return false;
    QGuiApplication::clipboard()->setText(QString::fromStdU16String(Cp1252ToUtf16(text)),
                                          QClipboard::Selection);
    return true;
}

std::string GetPrimarySelectionText() {
    if (!haveClipboard()) return std::string();
    return Utf16ToCp1252(
        QGuiApplication::clipboard()->text(QClipboard::Selection).toStdU16String());
}

bool SetClipboardUtf8(const std::string& text) {
    if (!haveClipboard()) return false;
    QGuiApplication::clipboard()->setText(QString::fromUtf8(text.data(), qsizetype(text.size())));
    return true;
}

std::string GetClipboardUtf8() {
    if (!haveClipboard()) return std::string();
    return QGuiApplication::clipboard()->text().toStdString();
}

bool SetPrimarySelectionUtf8(const std::string& text) {
    if (!haveClipboard() || !QGuiApplication::clipboard()->supportsSelection()) return false;
    QGuiApplication::clipboard()->setText(QString::fromUtf8(text.data(), qsizetype(text.size())),
                                          QClipboard::Selection);
    return true;
}

std::string GetPrimarySelectionUtf8() {
    if (!haveClipboard()) return std::string();
    return QGuiApplication::clipboard()->text(QClipboard::Selection).toStdString();
}
