// Menus as the window procedures use them: a tree of popups and items with command
// numbers, grayed and checked states, changed by command or by position.
// The model is plain data so that windows without a screen have menus too;
// the frame's menu bar (menubar_qt.cpp) shows it and sends the commands.
#pragma once
#include "platform/types.h"

#include <cstdint>
#include <string>

struct MenuRec;
using HMENU = MenuRec*;

enum : unsigned {
    MF_STRING = 0x0000,
    MF_ENABLED = 0x0000,
    MF_UNCHECKED = 0x0000,
    MF_BYCOMMAND = 0x0000,
    MF_GRAYED = 0x0001,
    MF_DISABLED = 0x0002,
    MF_CHECKED = 0x0008,
    MF_POPUP = 0x0010,
    MF_BYPOSITION = 0x0400,
    MF_SEPARATOR = 0x0800,
};

// Sent to the window before one of its popups opens: wParam the popup.
enum : UINT { WM_INITMENUPOPUP = 0x0117 };

HMENU CreateMenu();
HMENU CreatePopupMenu();
// Frees the menu and every popup inside it.
void DestroyMenu(HMENU menu);
bool IsMenu(HMENU menu);

// flags MF_POPUP: idOrPopup is the HMENU of the popup, which the menu then owns.
bool AppendMenu(HMENU menu, unsigned flags, std::uintptr_t idOrPopup, const char* text);
// Inserts before position pos (or at the end when pos is past it).
bool InsertMenu(HMENU menu, int pos, unsigned flags, std::uintptr_t idOrPopup, const char* text);
// Deletes the item (a popup is destroyed with it). MF_BYCOMMAND searches
// popups too, as on the original system.
bool DeleteMenu(HMENU menu, unsigned idOrPos, unsigned flags);

int GetMenuItemCount(HMENU menu);
// Command number of the item at pos; -1 for a popup or no item, 0 for a separator.
int GetMenuItemID(HMENU menu, int pos);
HMENU GetSubMenu(HMENU menu, int pos);
// Flags of the item (MF_GRAYED, MF_CHECKED, MF_POPUP, MF_SEPARATOR), or -1.
int GetMenuState(HMENU menu, unsigned idOrPos, unsigned flags);
std::string GetMenuString(HMENU menu, unsigned idOrPos, unsigned flags);

// Both return the previous state (MF_GRAYED or MF_CHECKED bits), -1 when
// there is no such item. EnableMenuItem takes MF_ENABLED or MF_GRAYED.
int EnableMenuItem(HMENU menu, unsigned idOrPos, unsigned flags);
int CheckMenuItem(HMENU menu, unsigned idOrPos, unsigned flags);

// The menu bar of a window.
bool SetMenu(HWND hwnd, HMENU menu);
HMENU GetMenu(HWND hwnd);
using MenuChangedHook = void (*)();
void SetMenuChangedHook(MenuChangedHook hook);
