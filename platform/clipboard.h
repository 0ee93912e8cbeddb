// Clipboard text. The program's text is bytes in Windows-1252; the
// clipboard holds Unicode, so bytes are converted on the way in and out.
#pragma once
#include <string>

// Puts text (Windows-1252 bytes) on the clipboard. Returns false when there
// is no clipboard (no Qt application object).
bool SetClipboardText(const std::string& text);
// The clipboard's text as Windows-1252 bytes; a character that has no byte
// becomes '?'. Empty when the clipboard holds no text.
std::string GetClipboardText();
// The X11 PRIMARY selection, in the same bytes. Where the window system has
// no such selection (or no Qt application object) setting does nothing and
// reading gives empty text.
bool SetPrimarySelectionText(const std::string& text);
std::string GetPrimarySelectionText();
// The same in UTF-8, for the text of a UTF-8 host.
bool SetClipboardUtf8(const std::string& text);
std::string GetClipboardUtf8();
bool SetPrimarySelectionUtf8(const std::string& text);
std::string GetPrimarySelectionUtf8();

// The conversions themselves (the table is in codepage.h): 0x80-0x9F by
// Windows-1252, every other byte as Latin-1; the five undefined bytes keep
// their C1 value, so every byte survives a round trip.
std::u16string Cp1252ToUtf16(const std::string& bytes);
std::string Utf16ToCp1252(const std::u16string& text, char fallback = '?');
