// Message boxes. In tests a hook records each box and answers it, so no
// test ever blocks on a dialog.
#pragma once
#include "platform/types.h"

#include <functional>
#include <string>

enum : unsigned {
    MB_OK = 0x00,
    MB_OKCANCEL = 0x01,
    MB_YESNOCANCEL = 0x03,
    MB_YESNO = 0x04,
    MB_RETRYCANCEL = 0x05,
    MB_ICONERROR = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONWARNING = 0x30,
    MB_ICONINFORMATION = 0x40,
    MB_TYPEMASK = 0x0F,
    MB_ICONMASK = 0xF0,
};
enum : int { IDOK = 1, IDCANCEL = 2, IDRETRY = 4, IDYES = 6, IDNO = 7 };

struct MessageBoxRecord {
    HWND owner;
    std::string text;
    std::string caption;
    unsigned flags;
};

// Shows a modal box and returns the button chosen.
int MessageBox(HWND owner, const char* text, const char* caption, unsigned flags);

// With a hook set, MessageBox calls it instead of showing anything.
using MessageBoxHook = std::function<int(const MessageBoxRecord&)>;
void SetMessageBoxHook(MessageBoxHook hook);
