/*
 * Turns the lock-down file into an ordered list of removals for the menus to carry out. Section
 * names select the target and two-digit keys the position, and a position is listed when its value
 * begins with "off". Removals within a menu run from the highest position down, and whole
 * top-level popups come after the items inside them, so carrying out the list in order never
 * shifts a position still to be used.
 */
#include "app/settings/menu_lockdown.h"

#include "platform/profile.h"

#include <cctype>
#include <cstdio>

namespace {
// The key is the position padded to two digits, so 7 is looked up as "07". Just the first three
// letters count: "OFF" and "offline" both match. A shorter value fails at its terminator, so
// nothing beyond it is examined.
bool isOff(const char* section, int position, const char* file) {
    char key[4];
    std::snprintf(key, sizeof key, "%02d", position);
    char value[8];
    ProfileGetString(section, key, "", value, sizeof value, file);
    return std::tolower(static_cast<unsigned char>(value[0])) == 'o' &&
           std::tolower(static_cast<unsigned char>(value[1])) == 'f' &&
           std::tolower(static_cast<unsigned char>(value[2])) == 'f';
}

// Removals beyond the array are dropped silently. The capacity equals the number of positions
// ReadMenuLockdown asks about, 16 + 153 + 7 + 25 = 201, so raising a highest position there means
// raising kMaxLockdownRemovals too.
void add(MenuLockdown* out, LockdownTarget target, int menu, int position) {
    if (out->count >= kMaxLockdownRemovals) return;
    out->items[out->count++] = LockdownRemoval{target, menu, position};
}

// Suppose 3 and 5 are both off: taking out 5 first leaves 3 in place, while the other order would
// move item 5 to position 4.
void readDescending(MenuLockdown* out, const char* section, LockdownTarget target, int menu,
                    int highest, const char* file) {
    for (int pos = highest; pos >= 0; --pos)
        if (isOff(section, pos, file)) add(out, target, menu, pos);
}
} // namespace

int ReadMenuLockdown(const char* file, MenuLockdown* out) {
    if (!out) return 0;
    // Cleared before the file name is tested, so a null or empty name still leaves a valid, empty
    // list.
    out->count = 0;
    if (!file || !*file) return 0;
    // Ascending order does no harm here, since a slot is emptied and its neighbours stay where
    // they are.
    for (int slot = 0; slot < 16; ++slot)
        if (isOff("ToolBar", slot, file)) add(out, LockdownTarget::ToolbarSlot, 0, slot);
    // The index in this array becomes the removal's menu number, so the names must stay in the
    // order of the menu bar.
    static const char* const popups[] = {"File",    "Edit",   "Options", "Send",
                                         "Receive", "Window", "Help"};
    for (int menu = 0; menu < 7; ++menu)
        readDescending(out, popups[menu], LockdownTarget::Popup, menu, 16, file);
    readDescending(out, "Tools", LockdownTarget::ToolsPopup, 0, 16, file);
    readDescending(out, "Setup", LockdownTarget::SetupPopup, 0, 16, file);
    // Must follow the popups: removing File from the bar first would move Edit to 0 and make the
    // menu numbers listed above wrong.
    readDescending(out, "Menues", LockdownTarget::MenuBar, 0, 6, file);
    readDescending(out, "MouseMenu", LockdownTarget::MouseMenu, 0, 24, file);
    return out->count;
}
