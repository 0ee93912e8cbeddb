#include "app/shell/menu.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <vector>

struct MenuItem {
    unsigned flags = 0;
    int id = 0;
    HMENU popup = nullptr;
    std::string text;
};

struct MenuRec {
    bool popupKind = false;
    std::vector<MenuItem> items;
};

namespace {

std::set<HMENU>& liveMenus() {
    static std::set<HMENU> m;
    return m;
}

std::map<HWND, HMENU>& windowMenus() {
    static std::map<HWND, HMENU> m;
    return m;
}

MenuChangedHook changedHook = nullptr;

void changed() {
    if (changedHook) changedHook();
}

HMENU newMenu(bool popup) {
    HMENU m = new MenuRec;
    m->popupKind = popup;
    liveMenus().insert(m);
    return m;
}

MenuItem makeItem(unsigned flags, std::uintptr_t idOrPopup, const char* text) {
    MenuItem it;
    it.flags = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_POPUP | MF_SEPARATOR);
    if (flags & MF_POPUP)
        it.popup = reinterpret_cast<HMENU>(idOrPopup);
    else if (!(flags & MF_SEPARATOR))
        it.id = int(idOrPopup & 0xffff);
    it.text = text ? text : "";
    return it;
}

// The item named by command (searching popups) or by position.
MenuItem* findItem(HMENU menu, unsigned idOrPos, unsigned flags, HMENU* owner = nullptr,
                   int* index = nullptr) {
    if (!IsMenu(menu)) return nullptr;
    if (flags & MF_BYPOSITION) {
        if (idOrPos >= menu->items.size()) return nullptr;
        if (owner) *owner = menu;
        if (index) *index = int(idOrPos);
        return &menu->items[idOrPos];
    }
    for (size_t i = 0; i < menu->items.size(); ++i) {
        MenuItem& it = menu->items[i];
        if (it.popup) {
            if (MenuItem* found = findItem(it.popup, idOrPos, flags, owner, index)) return found;
        } else if (!(it.flags & MF_SEPARATOR) && unsigned(it.id) == idOrPos) {
            if (owner) *owner = menu;
            if (index) *index = int(i);
            return &it;
        }
    }
    return nullptr;
}

} // namespace

HMENU CreateMenu() {
    return newMenu(false);
}
HMENU CreatePopupMenu() {
    return newMenu(true);
}

bool IsMenu(HMENU menu) {
    return menu && liveMenus().count(menu) > 0;
}

void DestroyMenu(HMENU menu) {
    if (!IsMenu(menu)) return;
    for (MenuItem& it : menu->items)
        if (it.popup) DestroyMenu(it.popup);
    liveMenus().erase(menu);
    for (auto it = windowMenus().begin(); it != windowMenus().end();)
        it = it->second == menu ? windowMenus().erase(it) : std::next(it);
    delete menu;
    changed();
}

bool AppendMenu(HMENU menu, unsigned flags, std::uintptr_t idOrPopup, const char* text) {
    return InsertMenu(menu, 0x7fffffff, flags, idOrPopup, text);
}

bool InsertMenu(HMENU menu, int pos, unsigned flags, std::uintptr_t idOrPopup, const char* text) {
    if (!IsMenu(menu)) return false;
    if ((flags & MF_POPUP) && !IsMenu(reinterpret_cast<HMENU>(idOrPopup))) return false;
    auto& items = menu->items;
    size_t at = pos < 0 ? items.size() : std::min(items.size(), size_t(pos));
    items.insert(items.begin() + long(at), makeItem(flags, idOrPopup, text));
    changed();
    return true;
}

bool DeleteMenu(HMENU menu, unsigned idOrPos, unsigned flags) {
    HMENU owner = nullptr;
    int index = -1;
    MenuItem* it = findItem(menu, idOrPos, flags, &owner, &index);
    if (!it) return false;
    HMENU popup = it->popup;
    owner->items.erase(owner->items.begin() + index);
    if (popup) DestroyMenu(popup);
    changed();
    return true;
}

int GetMenuItemCount(HMENU menu) {
    return IsMenu(menu) ? int(menu->items.size()) : -1;
}

int GetMenuItemID(HMENU menu, int pos) {
    if (!IsMenu(menu) || pos < 0 || size_t(pos) >= menu->items.size()) return -1;
    const MenuItem& it = menu->items[size_t(pos)];
    return it.popup ? -1 : it.id;
}

HMENU GetSubMenu(HMENU menu, int pos) {
    if (!IsMenu(menu) || pos < 0 || size_t(pos) >= menu->items.size()) return nullptr;
    return menu->items[size_t(pos)].popup;
}

int GetMenuState(HMENU menu, unsigned idOrPos, unsigned flags) {
    MenuItem* it = findItem(menu, idOrPos, flags);
    return it ? int(it->flags) : -1;
}

std::string GetMenuString(HMENU menu, unsigned idOrPos, unsigned flags) {
    MenuItem* it = findItem(menu, idOrPos, flags);
    return it ? it->text : std::string();
}

int EnableMenuItem(HMENU menu, unsigned idOrPos, unsigned flags) {
    MenuItem* it = findItem(menu, idOrPos, flags);
    if (!it) return -1;
    int old = int(it->flags & (MF_GRAYED | MF_DISABLED));
    unsigned now = (it->flags & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
    if (now != it->flags) {
        it->flags = now;
        changed();
    }
    return old;
}

int CheckMenuItem(HMENU menu, unsigned idOrPos, unsigned flags) {
    MenuItem* it = findItem(menu, idOrPos, flags);
    if (!it) return -1;
    int old = int(it->flags & MF_CHECKED);
    unsigned now = (it->flags & ~MF_CHECKED) | (flags & MF_CHECKED);
    if (now != it->flags) {
        it->flags = now;
        changed();
    }
    return old;
}

bool SetMenu(HWND hwnd, HMENU menu) {
    if (!hwnd) return false;
    if (menu)
        windowMenus()[hwnd] = menu;
    else
        windowMenus().erase(hwnd);
    changed();
    return true;
}

HMENU GetMenu(HWND hwnd) {
    auto it = windowMenus().find(hwnd);
    return it == windowMenus().end() ? nullptr : it->second;
}

void SetMenuChangedHook(MenuChangedHook hook) {
    changedHook = hook;
}
