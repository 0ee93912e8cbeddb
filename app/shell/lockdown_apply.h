// The menu lock-down an administrator imposes through the protection file
// (PROTECTFILE): toolbar slots emptied, menu items, whole popups and
// right-button items removed, as the file names them.
#pragma once

struct TerminalContext;
struct MenuLockdown;

// At start-up when PROTECT is on, before the toolbar is made. An unnamed
// file shows string 3156 and removes nothing. Returns the removals made.
int ApplyMenuLockdown(TerminalContext* ctx);
// Applies a lock-down read before (tests give their own).
int ApplyLockdownList(TerminalContext* ctx, const MenuLockdown& list);
