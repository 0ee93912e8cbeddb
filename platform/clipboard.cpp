#include "platform/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QString>

namespace {

// Windows-1252 0x80-0x9F; the undefined five keep their C1 value.
const char16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char16_t byteToUnicode(unsigned char b) {
    return b >= 0x80 && b <= 0x9F ? kHigh[b - 0x80] : b;
}

bool unicodeToByte(char16_t c, char* out) {
    for (int i = 0; i < 32; i++)
        if (kHigh[i] == c) {
            *out = char(0x80 + i);
            return true;
        }
    if (c < 0x100 && !(c >= 0x80 && c <= 0x9F)) {
        *out = char(c);
        return true;
    }
    return false;
}

} // namespace

std::u16string Cp1252ToUtf16(const std::string& bytes) {
    std::u16string out;
    out.reserve(bytes.size());
    for (char b : bytes)
        out.push_back(byteToUnicode((unsigned char)b));
    return out;
}

std::string Utf16ToCp1252(const std::u16string& text, char fallback) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); i++) {
        char b;
        if (unicodeToByte(text[i], &b)) {
            out.push_back(b);
            continue;
        }
        out.push_back(fallback);
        // A character outside the basic plane is one character, two units.
        if (text[i] >= 0xD800 && text[i] <= 0xDBFF && i + 1 < text.size() &&
            text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
            i++;
    }
    return out;
}

bool SetClipboardText(const std::string& text) {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return false;
    std::u16string u = Cp1252ToUtf16(text);
    QGuiApplication::clipboard()->setText(QString::fromStdU16String(u));
    return true;
}

std::string GetClipboardText() {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return std::string();
    return Utf16ToCp1252(QGuiApplication::clipboard()->text().toStdU16String());
}
