// Keyboard translation: keyboard messages of the terminal window become the
// bytes sent to the host. The key table and the emulator's modes decide the
// texts of special keys; typed characters go through a small queue (or the
// local line buffer); host-loaded function keys win over the table.
#pragma once
#include "platform/types.h"
#include "video/context.h"

#include <cstdint>

// The emulations with a VT keypad: BA-80, VT52, VT100, VT220.
int IsVtKeypadEmulation(int emulation);

// Routing done by the terminal window procedure: returns 1 when the message
// is dealt with (swallowed or handled), 0 when it goes to default processing.
// Covers key-down/up, characters and the system-key messages.
int RouteKeyboardMessage(HWND window, TerminalContext* ctx, UINT msg, WPARAM wParam, LPARAM lParam);

// One key-down (isKeyDown 1) or character (0) message. Returns non-zero when
// handled; zero sends the message to default processing. key is the virtual
// key or the character; keyData has the scan code in bits 16-23, the
// extended bit 24 and the Alt context bit 29.
int HandleKeyMessage(HWND window, TerminalContext* ctx, int key, std::uint32_t keyData,
                     int isKeyDown);

// The text a table key sends with a modifier state and keypad class (0 not a
// VT keypad emulation, 1 VT keypad, 2 VT keypad key with NumLock off),
// rewritten for the emulator's modes. Returns the send kind, or -1 when no
// row has the key; out gets the text (after the "^[" for kind 1).
int TranslateKey(TerminalContext* ctx, int virtualKey, int ctrl, int shift, int numLock, int alt,
                 int keypadClass, char* out, int size);

// Navigation and editing keys (also the keyboard dialog's simulated keys).
// Returns 1 when a text was found and passed on.
int SendNavigationKey(HWND window, TerminalContext* ctx, int virtualKey, int shift, int ctrl,
                      int caps, int alt, int extended);

// Converts text by its kind and sends it, or shows it in the keyboard
// dialog while that is open. Returns 1 (kinds 0, 1), 2 (kinds 2, 3), or 0
// when an SCO-ANSI window switch was asked for instead.
int SendKeyText(HWND window, TerminalContext* ctx, int kind, const char* text);
// Raw bytes through the keyboard output path (line editing, new-line mode,
// local echo). Returns the last transport result.
int SendKeyBytes(TerminalContext* ctx, const unsigned char* bytes, int length);
// One typed character, through the queue or into the line buffer.
int SendTypedChar(TerminalContext* ctx, unsigned char ch);
// A typed character (a Windows-1252 byte): as UTF-8 for a UTF-8 host.
int SendTypedCharacter(TerminalContext* ctx, unsigned char ch);

// NumLock and the keyboard lights.
void SetNumLockState(TerminalContext* ctx, int on);
// Returns 1.
int SetKeyboardIndicator(TerminalContext* ctx, int which, int value);

// Host-loaded function keys (DECUDK strings, notification 934).
void DefineHostKeys(TerminalContext* ctx);
void ClearHostKeys(TerminalContext* ctx);
