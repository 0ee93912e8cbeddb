// The menu lock-down file (named by PROTECTFILE): which toolbar slots and
// menu items an administrator has switched off. This reads the file into a
// list of removals in the order they are to be applied; the menus apply it.
#pragma once

enum class LockdownTarget {
    ToolbarSlot, // a toolbar slot is emptied
    Popup,       // an item of the top-level popup `menu` (0 File .. 6 Help)
    ToolsPopup,  // an item of the Tools popup
    SetupPopup,  // an item of the Setup popup
    MenuBar,     // a whole top-level popup
    MouseMenu,   // an item of the right-button menu
};

struct LockdownRemoval {
    LockdownTarget target;
    int menu;     // popup position for Popup, else 0
    int position; // as shipped, separators counted
};

// 16 toolbar slots, 9 popups of 17 items, 7 top-level popups, 25 mouse items.
constexpr int kMaxLockdownRemovals = 16 + 9 * 17 + 7 + 25;

struct MenuLockdown {
    int count;
    LockdownRemoval items[kMaxLockdownRemovals];
};

// Fills out from the file: the toolbar slots 0 to 15, then the popups File,
// Edit, Options, Send, Receive, Window, Help, Tools and Setup each from
// position 16 down to 0, then [Menues] 6 down to 0, then [MouseMenu] 24
// down to 0, so that every position refers to the menu as shipped. A value
// beginning with "off" in any case removes. Returns the number of removals.
// (With PROTECT on and no file named, the caller shows string 3156 instead.)
int ReadMenuLockdown(const char* file, MenuLockdown* out);
