#include "app/shell/lockdown_apply.h"

#include "app/session/session.h"
#include "app/session/strings.h"
#include "app/settings/menu_lockdown.h"
#include "app/settings/settings_file.h"
#include "app/shell/menu.h"
#include "app/shell/menu_resource.h"
#include "platform/msgbox.h"
#include "video/context.h"

#include <memory>

namespace {

// Positions in the Options popup as shipped.
enum : int { OPTIONS_POS_SETUP = 0, OPTIONS_POS_TOOLS = 1 };

struct Targets {
    HMENU bar;
    HMENU popups[7]; // File .. Help as shipped
    HMENU tools;
    HMENU setup;
    HMENU mouse;
};

Targets findTargets(const SessionRecord* s) {
    Targets t{};
    t.bar = static_cast<HMENU>(s->hMenu);
    for (int i = 0; i < 7; ++i)
        t.popups[i] = GetSubMenu(t.bar, i);
    HMENU options = t.popups[MENU_POS_OPTIONS];
    t.setup = GetSubMenu(options, OPTIONS_POS_SETUP);
    t.tools = GetSubMenu(options, OPTIONS_POS_TOOLS);
    t.mouse = static_cast<HMENU>(s->hMousePopup);
    return t;
}

HMENU targetOf(const Targets& t, const LockdownRemoval& r) {
    switch (r.target) {
    case LockdownTarget::Popup:
        return r.menu >= 0 && r.menu < 7 ? t.popups[r.menu] : nullptr;
    case LockdownTarget::ToolsPopup:
        return t.tools;
    case LockdownTarget::SetupPopup:
        return t.setup;
    case LockdownTarget::MouseMenu:
        return t.mouse;
    default:
        return nullptr;
    }
}

// A whole popup goes; the handles the window keeps follow it.
bool removePopup(SessionRecord* s, const Targets& t, int position) {
    HMENU gone = position >= 0 && position < 7 ? t.popups[position] : nullptr;
    if (!gone) return false;
    for (int i = 0; i < GetMenuItemCount(t.bar); ++i)
        if (GetSubMenu(t.bar, i) == gone) {
            if (gone == s->hWindowMenu) s->hWindowMenu = nullptr;
            if (gone == s->hOptionsMenu) s->hOptionsMenu = nullptr;
            return DeleteMenu(t.bar, unsigned(i), MF_BYPOSITION);
        }
    return false;
}

} // namespace

int ApplyLockdownList(TerminalContext* ctx, const MenuLockdown& list) {
    SessionRecord* s = ctx->session;
    Targets t = findTargets(s);
    int made = 0;
    for (int i = 0; i < list.count; ++i) {
        const LockdownRemoval& r = list.items[i];
        if (r.target == LockdownTarget::ToolbarSlot) {
            if (r.position >= 0 && r.position < kToolbarSlots) {
                s->toolbarCommands[r.position] = -1;
                made++;
            }
        } else if (r.target == LockdownTarget::MenuBar) {
            made += removePopup(s, t, r.position) ? 1 : 0;
        } else if (HMENU m = targetOf(t, r); IsMenu(m)) {
            made += DeleteMenu(m, unsigned(r.position), MF_BYPOSITION) ? 1 : 0;
        }
    }
    return made;
}

int ApplyMenuLockdown(TerminalContext* ctx) {
    SessionRecord* s = ctx->session;
    if (!s->protectFile[0]) {
        MessageBox(s->hwndMain, LoadString(IDS_PROTECT_FILE_MISSING), kAppCaption,
                   MB_OK | MB_ICONERROR);
        return 0;
    }
    if (!CheckProfileFile(s->hwndMain, s->protectFile)) return 0;
    auto list = std::make_unique<MenuLockdown>();
    ReadMenuLockdown(s->protectFile, list.get());
    return ApplyLockdownList(ctx, *list);
}
